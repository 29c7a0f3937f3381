#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tw::platform {

FileLock::~FileLock() {
    if (handle_ != kNone)
        ::close(static_cast<int>(handle_));
}

Result<> FileLock::acquire(const std::string &utf8Path) {
    if (handle_ != kNone)
        return {};
    const int fd = ::open(utf8Path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return Failure{std::strerror(errno)};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        Failure refused{std::strerror(errno)};
        ::close(fd);
        return refused;
    }
    // Emptied only once held, so a losing second copy never touches it.
    if (::ftruncate(fd, 0) != 0) {
        // The lock is what matters; a file that can't be emptied still guards.
    }
    handle_ = fd;
    return {};
}

} // namespace tw::platform
