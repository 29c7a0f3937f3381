#pragma once

// The code that turning the engine's logs on asks for: the build setting
// TIDEWELL_LOG_ACCESS_CODE, which an environment variable of that name
// overrides. It is never logged or shown.

#include <QString>

namespace tw {

QString logAccessCode();

// True only for the code exactly as typed: the whole text, letter case
// kept, nothing trimmed.
bool verifyLogAccessCode(const QString &text);

} // namespace tw
