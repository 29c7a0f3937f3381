// A short, repeatable fuzz run without libFuzzer (GCC has none): mutations of
// a few seed bodies, from a fixed seed, through the same target. The test
// command runs it; run-libfuzzer.sh runs the target under libFuzzer instead.
//   tw_start_params_fuzz [--runs=N] [--seed=S] [file...]   files are replayed first
#include "fuzz_target.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> &seeds() {
    static const std::vector<std::string> bodies = {
        R"({"path":"C:\\Program Files\\Tidewell\\TidewellCore.exe","arg":"50123"})",
        R"({"arg":"1","path":"/opt/tidewell/TidewellCore"})",
        R"(["p","1"])",
        R"({"path":"\u00e9\ud83d\ude00\/\"\\","arg":"\t","extra":{"deep":[1,-2.5e3,{"x":null}]}})",
        " \r\n\t{\"path\":\"caf\xC3\xA9\",\"arg\":\"\"}\n ",
        R"({"x":true,"x":false,"path":"p","arg":"1"})",
        "[[[[[[[[[[]]]]]]]]]]",
        R"({"path":"p","arg":"1","path":"q"})",
    };
    return bodies;
}

std::string mutate(std::string body, std::mt19937 &random) {
    static const std::string interesting =
        "{}[]\",:\\/ \t\r\n0123456789-+.eEtfnu\x00\xff\xc3\xa9\xed\xa0";
    const auto pick = [&random](std::size_t n) { return n == 0 ? 0 : random() % n; };
    const int steps = 1 + int(random() % 4);
    for (int i = 0; i < steps; ++i) {
        switch (random() % 6) {
        case 0: // flip a bit
            if (!body.empty())
                body[pick(body.size())] ^= char(1u << (random() % 8));
            break;
        case 1: // insert a telling byte
            body.insert(body.begin() + long(pick(body.size() + 1)),
                        interesting[pick(interesting.size())]);
            break;
        case 2: // erase a run
            if (!body.empty()) {
                const std::size_t at = pick(body.size());
                body.erase(at, 1 + pick(std::min<std::size_t>(8, body.size() - at)));
            }
            break;
        case 3: // repeat a run
            if (!body.empty()) {
                const std::size_t at = pick(body.size());
                const std::string run = body.substr(at, 1 + pick(16));
                body.insert(at, run);
            }
            break;
        case 4: { // splice another seed in
            const std::string &other = seeds()[pick(seeds().size())];
            body.insert(pick(body.size() + 1), other.substr(pick(other.size())));
            break;
        }
        default: // cut short
            body.resize(pick(body.size() + 1));
            break;
        }
    }
    return body;
}

} // namespace

int main(int argc, char **argv) {
    long runs = 20000;
    unsigned seed = 1;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--runs=", 7) == 0)
            runs = std::atol(argv[i] + 7);
        else if (std::strncmp(argv[i], "--seed=", 7) == 0)
            seed = unsigned(std::strtoul(argv[i] + 7, nullptr, 10));
        else
            files.emplace_back(argv[i]);
    }
    for (const std::string &file : files) {
        std::ifstream in(file, std::ios::binary);
        checkStartBody(std::string(std::istreambuf_iterator<char>(in), {}));
    }
    for (const std::string &body : seeds())
        checkStartBody(body);
    std::mt19937 random(seed);
    std::string body;
    for (long run = 0; run < runs; ++run) {
        // Mostly from a seed, sometimes further from the last mutant.
        if (run % 4 == 0 || body.size() > 4096)
            body = seeds()[random() % seeds().size()];
        body = mutate(std::move(body), random);
        checkStartBody(body);
    }
    std::printf("%ld bodies read, no fault\n", runs + long(seeds().size() + files.size()));
    return 0;
}
