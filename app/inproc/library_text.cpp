#include "inproc/library_text.h"

#include "log/common_print.h"

#include <QByteArrayView>
#include <QStringDecoder>

namespace tw {

QString decodeLibraryText(const char *text, const QString &origin) {
    if (text == nullptr)
        return {};
    const QByteArrayView bytes(text);
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString decoded = decoder(bytes);
    if (decoder.hasError()) {
        // The start is enough to recognise the text; a long reply stays out of the log.
        constexpr qsizetype kShown = 120;
        const QString shown =
            decoded.size() > kShown ? decoded.left(kShown) + QStringLiteral("…") : decoded;
        commonPrint().log(QStringLiteral("The engine library sent text that is not valid UTF-8 "
                                         "(%1); invalid bytes were replaced: %2")
                              .arg(origin, shown));
    }
    return decoded;
}

} // namespace tw
