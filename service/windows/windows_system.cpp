/*
 * Converts text between UTF-8 and the wide strings Windows uses, and builds on that to give error
 * messages and the program's folder as UTF-8. Failures come back as an empty string or a fallback
 * text, not as an exception of their own.
 */
#include "hub/caller_check.h"
#include "hub/system_error_text.h"
#include "windows/windows_text.h"

// winsock2 before windows.h.
#include <winsock2.h>

#include <windows.h>

namespace tw::service {

std::string utf8FromWide(const std::wstring &text) {
    if (text.empty())
        return {};
    // Asks for the size first. With an explicit length no terminator is counted, so "é" gives
    // exactly 2 bytes.
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr,
                                   nullptr);
    std::string out(size_t(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size, nullptr,
                            nullptr);
    return out;
}

std::wstring wideFromUtf8(const std::string &text) {
    if (text.empty())
        return {};
    int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring out(size_t(size > 0 ? size : 0), L'\0');
    if (size > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size);
    return out;
}

std::string systemMessage(unsigned long code) {
    wchar_t *buffer = nullptr;
    // The system allocates the buffer, which must be freed with LocalFree. Inserts are ignored
    // because there are no arguments to fill placeholders such as %1.
    DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    std::wstring text = length && buffer ? std::wstring(buffer, length) : std::wstring();
    if (buffer)
        LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' '))
        text.pop_back();
    if (text.empty())
        return "Unknown error";
    return utf8FromWide(text);
}

// Code 5 gives the system's text followed by " (os error 5)".
std::string systemErrorText(int code) {
    return systemMessage(static_cast<unsigned long>(code)) + " (os error " + std::to_string(code) +
           ")";
}

int lastSocketError() {
    return WSAGetLastError();
}

std::string ownExecutableFolder() {
    std::wstring path(MAX_PATH, L'\0');
    while (true) {
        DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (n == 0)
            return {};
        // A cut-off path returns the full buffer size, so only a smaller n proves that it fitted.
        // Otherwise the buffer doubles, from 260 to 520 and so on.
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    // C:\a\b.exe gives C:\a, without the trailing separator.
    size_t slash = path.find_last_of(L"\\/");
    return utf8FromWide(slash == std::wstring::npos ? std::wstring() : path.substr(0, slash));
}

} // namespace tw::service
