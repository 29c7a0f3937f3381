#pragma once

// The Chinese-to-pinyin converter of the system's text library (ICU).

#include <QString>

namespace tw::other {

// The pinyin of the text's first character ("" for ""); a character without
// one comes back as it is.
QString getPinyin(const QString &text);

} // namespace tw::other
