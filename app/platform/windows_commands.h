#pragma once

// Command lines of the Windows tools the app drives (sc, netstat, tasklist,
// taskkill, cmd) and readers of their output. Pure functions: no process is
// started here, so they are tested on every platform.

#include "platform/helper_service_info.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tw::platform {

struct CommandLine {
    std::string program;
    std::vector<std::string> args;
    bool operator==(const CommandLine &) const = default;
};

// "sc query TidewellHelperService"; the service runs when the output holds "RUNNING".
CommandLine scQueryCommand();
bool scQueryShowsRunning(const std::string &output);

// "netstat -ano" and the process ids listening on `port` in its output. Only
// rows whose state is LISTENING and whose local address ends with ":<port>"
// count; rows whose last field is not a number are skipped.
CommandLine netstatCommand();
std::vector<std::uint32_t> listeningPids(const std::string &output, std::uint16_t port);

// "tasklist /FI "PID eq <pid>" /FO CSV /NH": names the image of one process.
CommandLine tasklistPidCommand(std::uint32_t pid);
// "tasklist /FI "IMAGENAME eq <filter>" [/FI "SESSION eq <session>"] /FO CSV /NH".
CommandLine tasklistImageCommand(const std::string &imageFilter,
                                 std::optional<std::uint32_t> session);
// "taskkill /PID <pid> /F".
CommandLine taskkillPidCommand(std::uint32_t pid);

struct TaskEntry {
    std::string image;
    std::uint32_t pid = 0;
    std::optional<std::uint32_t> session;
    bool operator==(const TaskEntry &) const = default;
};
// Rows of tasklist's CSV output ("image","pid","session name","session#","memory").
// Header lines and messages ("INFO: No tasks ...") are skipped.
std::vector<TaskEntry> parseTasklistCsv(const std::string &output);

// Case-insensitive (ASCII) comparison of image names.
bool sameImageName(const std::string &a, const std::string &b);
bool imageNameStartsWith(const std::string &image, const std::string &prefix);

// The processes of `entries` that exit clean-up may end: not the app's own
// process, and only in the customer's own session. `prefix` selects by name
// prefix instead of the exact image name.
std::vector<std::uint32_t> processesToEnd(const std::vector<TaskEntry> &entries,
                                          const std::string &image, bool prefix,
                                          std::uint32_t ownPid, std::uint32_t ownSession);

// A service executable path that can be handed through cmd and sc safely: an
// absolute path without quotes, cmd metacharacters or control characters.
bool isSafeServicePath(const std::string &path);

// The argument text for "cmd.exe" that (re)installs and starts the helper
// service. The executable path is stored quoted in the service entry, so a
// path with blanks can't be hijacked by a shorter path. None for an unsafe path.
std::optional<std::string>
serviceInstallCommandLine(const std::string &helperPath, bool deleteFirst,
                          const std::string &serviceName = helper::kServiceName);

// The image names of the product, derived from the running executable.
struct RelatedImages {
    std::string base;   // "Tidewell"
    std::string app;    // "Tidewell.exe"
    std::string core;   // "TidewellCore.exe"
    std::string helper; // "TidewellHelperService.exe"
};
RelatedImages relatedImageNames(const std::string &executablePath);

// ShellExecute reports success with a value above 32.
bool shellExecuteSucceeded(std::intptr_t code);

} // namespace tw::platform
