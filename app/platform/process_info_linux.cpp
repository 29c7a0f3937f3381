/*
 * Looks processes up in /proc and compares users instead of sessions; tying a child's life to this
 * process is refused outright.
 */
#include "platform/process_info.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace tw::platform {

ProcessId currentProcessId() {
    return static_cast<ProcessId>(::getpid());
}

std::optional<std::uint32_t> processSessionId(ProcessId pid) {
    struct stat st {};
    // The owner of the pid's /proc directory is the answer; a pid without one gives nullopt.
    const std::string path = "/proc/" + std::to_string(pid);
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return static_cast<std::uint32_t>(st.st_uid);
}

std::optional<std::uint32_t> currentSessionId() {
    return static_cast<std::uint32_t>(::getuid());
}

Result<> bindChildToProcessLifetime(ProcessId) {
    return Failure{"a child's life can't be tied to this process here"};
}

} // namespace tw::platform
