#pragma once

// The Chinese-to-pinyin converter of the system's text library (ICU).

#include <QString>

#include <memory>
#include <mutex>

namespace tw::other {

// The process-wide converter, made by the composition root. Its transliterator
// is built at the first conversion (building it reads the text library's
// data), so making the converter does no work.
class PinyinConverter {
public:
    PinyinConverter();
    ~PinyinConverter();
    PinyinConverter(const PinyinConverter &) = delete;
    PinyinConverter &operator=(const PinyinConverter &) = delete;

    // The text in Latin letters; the text as it is when the library has no
    // transliterator for it.
    QString convert(const QString &text);

private:
    struct Transliterator;
    std::once_flag m_built;
    std::unique_ptr<Transliterator> m_transliterator;
    std::mutex m_mutex;
};

// The pinyin of the text's first character ("" for ""); a character without
// one comes back as it is.
QString getPinyin(const QString &text);

} // namespace tw::other
