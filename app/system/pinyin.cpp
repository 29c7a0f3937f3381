#include "system/pinyin.h"

#include "log/common_print.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <memory>
#include <mutex>

namespace tw {
namespace other {

namespace {
class PinyinConverter {
public:
    PinyinConverter() {
        UErrorCode status = U_ZERO_ERROR;
        m_transliterator.reset(icu::Transliterator::createInstance(
            icu::UnicodeString::fromUTF8("Han-Latin; Latin-ASCII"), UTRANS_FORWARD, status));
        if (U_FAILURE(status) || !m_transliterator) {
            commonPrint().log(QStringLiteral("pinyin converter unavailable: ") +
                              QLatin1String(u_errorName(status)));
            m_transliterator.reset();
        }
    }

    QString convert(const QString &text) {
        if (!m_transliterator)
            return text;
        const std::lock_guard lock(m_mutex);
        icu::UnicodeString u(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
        m_transliterator->transliterate(u);
        return QString(reinterpret_cast<const QChar *>(u.getBuffer()), u.length());
    }

private:
    std::unique_ptr<icu::Transliterator> m_transliterator;
    std::mutex m_mutex;
};
} // namespace

QString getPinyin(const QString &text) {
    if (text.isEmpty())
        return QString();
    // The first character whole: a surrogate pair is not cut in half.
    const qsizetype length =
        (text.size() > 1 && text.at(0).isHighSurrogate() && text.at(1).isLowSurrogate()) ? 2 : 1;
    static PinyinConverter converter;
    return converter.convert(text.left(length));
}

} // namespace other
} // namespace tw
