#pragma once

// What Linux tells about a running process under /proc: CPU time (all of its
// threads), resident memory, proportional memory and its children.

#include <sys/types.h>

#include <optional>
#include <vector>

namespace tw::bench {

// User plus system CPU time of every thread of the process, in milliseconds
// (10 ms steps on most kernels). Children are not counted.
std::optional<double> cpuTimeMs(pid_t pid);
// VmRSS of /proc/<pid>/status, in KiB.
std::optional<long> residentKib(pid_t pid);
// Pss of /proc/<pid>/smaps_rollup, in KiB (readable for own processes).
std::optional<long> proportionalKib(pid_t pid);
// Processes whose parent is `pid`.
std::vector<pid_t> childProcesses(pid_t pid);

// Parsing helpers, given the files' text; exposed for tests.
std::optional<double> cpuTimeMsFromStat(const char *statText, long ticksPerSecond);
std::optional<long> kibField(const char *text, const char *field);
std::optional<pid_t> parentFromStat(const char *statText);

} // namespace tw::bench
