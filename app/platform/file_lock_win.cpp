/*
 * Opens or creates the file, locks it and keeps the open handle in handle_; closing that handle in
 * the destructor gives up the lock. A second acquire on an object that already holds a lock
 * succeeds at once, without looking at its path.
 */
#include "platform/file_lock.h"

#include "platform/win_text.h"

#include <windows.h>

namespace tw::platform {

namespace {

std::string lastErrorText() {
    const DWORD code = GetLastError();
    wchar_t *buffer = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    std::string text = n ? toUtf8(std::wstring(buffer, n)) : "error " + std::to_string(code);
    if (buffer)
        LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

} // namespace

FileLock::~FileLock() {
    if (handle_ != kNone)
        CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

Result<> FileLock::acquire(const std::string &utf8Path) {
    if (handle_ != kNone)
        return {};
    // Full sharing lets a second copy open the file too, so LockFileEx alone decides who wins.
    HANDLE file = CreateFileW(toWide(utf8Path).c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return Failure{lastErrorText()};
    // The zeroed offset with the largest length covers the file at any size.
    OVERLAPPED whole{};
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                    MAXDWORD, &whole)) {
        // Taken before CloseHandle, which may replace the thread's last error.
        Failure refused{lastErrorText()};
        CloseHandle(file);
        return refused;
    }
    // Emptied only once held, so a losing second copy never touches it.
    SetEndOfFile(file);
    handle_ = reinterpret_cast<std::intptr_t>(file);
    return {};
}

} // namespace tw::platform
