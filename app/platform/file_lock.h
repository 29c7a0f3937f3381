#pragma once

// An exclusive lock on a whole file, taken without waiting and held until the
// object (or the process) goes away: LockFileEx on Windows, flock on Linux.

#include "platform/result.h"

#include <cstdint>
#include <string>

namespace tw::platform {

class FileLock {
public:
    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // Creates the file when missing, locks it exclusively, then empties it.
    // Fails when another holder has it or the file can't be opened.
    Result<> acquire(const std::string &utf8Path);
    bool held() const { return handle_ != kNone; }

private:
    static constexpr std::intptr_t kNone = -1;
    std::intptr_t handle_ = kNone;
};

} // namespace tw::platform
