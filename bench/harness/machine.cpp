/*
 * Describes the machine in one line for the head of the report, from Linux's /proc files, sysconf,
 * Qt and a build-type macro. A /proc file that cannot be read gives a placeholder, not an error.
 */
#include "machine.h"

#include <QtGlobal>

#include <unistd.h>

#include <fstream>
#include <sstream>

namespace tw::bench {

namespace {

std::string cpuModel() {
    std::ifstream cpuinfo("/proc/cpuinfo");
    for (std::string line; std::getline(cpuinfo, line);) {
        // The entry is repeated for each logical processor, so the first match is enough.
        if (line.rfind("model name", 0) == 0) {
            const auto colon = line.find(':');
            if (colon != std::string::npos)
                return line.substr(line.find_first_not_of(" \t", colon + 1));
        }
    }
    return "unknown CPU";
}

std::string loadAverage() {
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    if (!(file >> one >> five >> fifteen))
        return "unknown";
    return one + " " + five + " " + fifteen;
}

} // namespace

std::string machineLine() {
    std::ostringstream line;
    const char *buildType = TW_BENCH_BUILD_TYPE;
    line << sysconf(_SC_NPROCESSORS_ONLN) << " cores, " << cpuModel() << ", load " << loadAverage()
         << ", Qt " << qVersion() << ", build " << (*buildType ? buildType : "(no build type)");
    return line.str();
}

} // namespace tw::bench
