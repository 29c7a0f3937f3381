/*
 * Builds a Windows command line, holding back each run of backslashes until what follows shows
 * whether it must be doubled.
 */
#include "windows/command_line.h"

namespace tw::service {

std::wstring quoteWindowsArgument(const std::wstring &argument) {
    const bool quote = argument.empty() || argument.find_first_of(L" \t") != std::wstring::npos;
    std::wstring out;
    if (quote)
        out.push_back(L'"');
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            // Two backslashes before a quote become five: four for the pair, one to escape the
            // quote.
            out.append(backslashes * 2 + 1, L'\\');
        } else {
            out.append(backslashes, L'\\');
        }
        backslashes = 0;
        out.push_back(c);
    }
    if (quote) {
        // Doubled so that the last backslash does not escape the closing quote.
        out.append(backslashes * 2, L'\\');
        out.push_back(L'"');
    } else {
        out.append(backslashes, L'\\');
    }
    return out;
}

std::wstring engineCommandLine(const std::wstring &program, const std::wstring &argument) {
    return L"\"" + program + L"\" " + quoteWindowsArgument(argument);
}

} // namespace tw::service
