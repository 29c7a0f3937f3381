#pragma once

// Texts that come from the engine library: zero-terminated UTF-8 by contract,
// but nothing enforces it on the library's side.

#include <QString>

namespace tw {

// Decodes the bytes as UTF-8. Invalid sequences become replacement
// characters and the text is logged with `origin` (where it came from), so
// nothing is dropped silently. A null pointer gives an empty text.
QString decodeLibraryText(const char *text, const QString &origin);

} // namespace tw
