/*
 * Reads figures about processes from the text files under /proc. The public functions fetch a file
 * and hand its text to parsers that need no running process. A file that cannot be opened, for
 * instance because the process has ended, gives an empty result and not an error.
 */
#include "proc_stats.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace tw::bench {

namespace {

std::optional<std::string> readFile(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string procPath(pid_t pid, const char *name) {
    return "/proc/" + std::to_string(pid) + "/" + name;
}

// The fields after the command name, which is in parentheses and may itself
// hold blanks and parentheses: the state is field 3 of the stat line.
std::optional<std::vector<std::string>> statFieldsAfterName(const char *statText) {
    // The last closing parenthesis ends the name: in "12 (a) b) S 1" the name is "a) b" and the
    // fields are "S" and "1".
    const char *close = std::strrchr(statText, ')');
    if (!close)
        return std::nullopt;
    std::istringstream rest(close + 1);
    std::vector<std::string> fields;
    for (std::string f; rest >> f;)
        fields.push_back(f);
    return fields;
}

} // namespace

// Index n holds field n + 3, so fields 14 and 15 sit at 11 and 12 and at least 13 entries are
// needed. With 100 ticks per second, 250 user and 50 system ticks give 3000 ms.
std::optional<double> cpuTimeMsFromStat(const char *statText, long ticksPerSecond) {
    const auto fields = statFieldsAfterName(statText);
    // fields[0] is field 3 (state); utime and stime are fields 14 and 15.
    if (!fields || fields->size() < 13 || ticksPerSecond <= 0)
        return std::nullopt;
    char *end = nullptr;
    const double utime = std::strtod((*fields)[11].c_str(), &end);
    const double stime = std::strtod((*fields)[12].c_str(), &end);
    return (utime + stime) * 1000.0 / static_cast<double>(ticksPerSecond);
}

std::optional<pid_t> parentFromStat(const char *statText) {
    const auto fields = statFieldsAfterName(statText);
    if (!fields || fields->size() < 2)
        return std::nullopt;
    // Index 1 is field 4, the parent's id.
    return static_cast<pid_t>(std::atol((*fields)[1].c_str()));
}

std::optional<long> kibField(const char *text, const char *field) {
    // The leading line break ties the match to the start of a line, so "Pss" does not match inside
    // "SwapPss:", and the colon keeps out "Pss_Anon:". `whole` gets a line break in front so that
    // the first line can match too.
    const std::string key = std::string("\n") + field + ":";
    const std::string whole = std::string("\n") + text;
    const auto at = whole.find(key);
    if (at == std::string::npos)
        return std::nullopt;
    // atol skips the blanks before the number and stops at the unit after it.
    return std::atol(whole.c_str() + at + key.size());
}

std::optional<double> cpuTimeMs(pid_t pid) {
    const auto text = readFile(procPath(pid, "stat"));
    if (!text)
        return std::nullopt;
    return cpuTimeMsFromStat(text->c_str(), sysconf(_SC_CLK_TCK));
}

std::optional<long> residentKib(pid_t pid) {
    const auto text = readFile(procPath(pid, "status"));
    if (!text)
        return std::nullopt;
    return kibField(text->c_str(), "VmRSS");
}

std::optional<long> proportionalKib(pid_t pid) {
    const auto text = readFile(procPath(pid, "smaps_rollup"));
    if (!text)
        return std::nullopt;
    return kibField(text->c_str(), "Pss");
}

std::vector<pid_t> childProcesses(pid_t pid) {
    std::vector<pid_t> children;
    DIR *proc = opendir("/proc");
    if (!proc)
        return children;
    while (const dirent *entry = readdir(proc)) {
        // Entries that are not processes, such as "self", give 0 and are skipped.
        const pid_t candidate = static_cast<pid_t>(std::atol(entry->d_name));
        if (candidate <= 0)
            continue;
        // A process may end between the listing and this read; it is then left out. Only direct
        // children match, not their own children.
        const auto text = readFile(procPath(candidate, "stat"));
        if (text && parentFromStat(text->c_str()) == pid)
            children.push_back(candidate);
    }
    closedir(proc);
    return children;
}

} // namespace tw::bench
