#pragma once

#include <string>

namespace tw::service {

// One argument of a Windows command line, quoted so that the program's C
// runtime reads it back as exactly that one argument: in double quotes when it
// is empty or holds a blank or a tab; backslashes before a double quote (and,
// inside quotes, at the end) are doubled and the quote is escaped.
std::wstring quoteWindowsArgument(const std::wstring &argument);

// The program path in double quotes, one blank and the quoted argument.
std::wstring engineCommandLine(const std::wstring &program, const std::wstring &argument);

} // namespace tw::service
