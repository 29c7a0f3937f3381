/*
 * Leaves named monotonic times in a file and finds them again in its text, so that moments in two
 * processes can be compared.
 */
#include "marks.h"

#include <ctime>
#include <fstream>
#include <sstream>

namespace tw::bench {

std::int64_t monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

bool appendMark(const std::string &file, const std::string &name) {
    std::ofstream out(file, std::ios::app);
    out << name << ' ' << monotonicNs() << '\n';
    // Flushed before the state is tested, since a failed write may show up only then.
    out.flush();
    return static_cast<bool>(out);
}

std::optional<std::int64_t> findMark(const std::string &marksText, const std::string &name) {
    std::istringstream in(marksText);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string key;
        long long value = 0;
        // Lines without a readable number are passed over.
        if (fields >> key >> value && key == name)
            return value;
    }
    return std::nullopt;
}

} // namespace tw::bench
