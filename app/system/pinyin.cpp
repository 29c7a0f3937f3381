/*
 * Turns Chinese text into unaccented Latin letters with an ICU transliterator. getPinyin cuts off
 * the first character and passes it to the shared converter, whose first convert call builds the
 * transliterator; later calls reuse it, one at a time under a lock.
 */
#include "system/pinyin.h"

#include "base/process_wide.h"
#include "log/common_print.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

namespace tw {
namespace other {

struct PinyinConverter::Transliterator {
    std::unique_ptr<icu::Transliterator> icu;
};

PinyinConverter::PinyinConverter()
    : m_transliterator(std::make_unique<Transliterator>()) {}

// Defaulted here and not in the header, because unique_ptr can only destroy Transliterator where
// that type is complete.
PinyinConverter::~PinyinConverter() = default;

QString PinyinConverter::convert(const QString &text) {
    std::call_once(m_built, [this] {
        UErrorCode status = U_ZERO_ERROR;
        m_transliterator->icu.reset(icu::Transliterator::createInstance(
            icu::UnicodeString::fromUTF8("Han-Latin; Latin-ASCII"), UTRANS_FORWARD, status));
        if (U_FAILURE(status) || !m_transliterator->icu) {
            commonPrint().log(QStringLiteral("pinyin converter unavailable: ") +
                              QLatin1String(u_errorName(status)));
            // An empty pointer marks the failure for good: call_once doesn't run this again, so
            // later calls return their text unchanged.
            m_transliterator->icu.reset();
        }
    });
    if (!m_transliterator->icu)
        return text;
    const std::lock_guard lock(m_mutex);
    icu::UnicodeString u(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
    m_transliterator->icu->transliterate(u);
    return QString(reinterpret_cast<const QChar *>(u.getBuffer()), u.length());
}

QString getPinyin(const QString &text) {
    if (text.isEmpty())
        return QString();
    // The first character whole: a surrogate pair is not cut in half.
    const qsizetype length =
        (text.size() > 1 && text.at(0).isHighSurrogate() && text.at(1).isLowSurrogate()) ? 2 : 1;
    return ProcessWide<PinyinConverter>::get().convert(text.left(length));
}

} // namespace other
} // namespace tw
