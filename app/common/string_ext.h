#pragma once

#include <QString>

namespace tw {

// True when the text starts with "http://", "https://" or "ftp://" (case-sensitive).
bool isUrl(const QString &text);

// Both texts lower-cased, then compared by UTF-16 code units: -1, 0 or 1.
int compareToLower(const QString &a, const QString &b);

} // namespace tw
