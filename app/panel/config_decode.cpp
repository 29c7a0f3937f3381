/*
 * Unwraps a text or JSON value into a JSON object, through Base64 where the text is Base64. Each
 * helper reports failure as an empty optional, which decides the next form to try.
 */
#include "panel/config_decode.h"

#include <QStringDecoder>

namespace tw {

namespace {

std::optional<QString> decodeBase64Utf8(const QString &text) {
    const QByteArray ascii = text.toUtf8();
    // Aborting on errors is what tells the forms apart: by default Qt skips illegal characters, so
    // plain JSON would decode to rubbish. With it, the opening brace fails in both alphabets.
    for (const auto alphabet : {QByteArray::Base64Encoding, QByteArray::Base64UrlEncoding}) {
        const auto decoded = QByteArray::fromBase64Encoding(
            ascii, alphabet | QByteArray::AbortOnBase64DecodingErrors);
        if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
            continue;
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString out = utf8.decode(decoded.decoded);
        if (utf8.hasError())
            return std::nullopt;
        return out;
    }
    return std::nullopt;
}

std::optional<Json> objectOf(const QString &text) {
    auto parsed = parseJson(text);
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    return parsed;
}

} // namespace

std::optional<Json> decodeConfigData(const Json &input) {
    const QString text = input.is_string() ? jsonString(input) : dumpJson(input);
    if (const auto decoded = decodeBase64Utf8(text.trimmed()))
        return objectOf(*decoded);
    if (input.is_object())
        return input;
    return objectOf(text);
}

} // namespace tw
