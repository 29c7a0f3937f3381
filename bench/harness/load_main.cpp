// bench-load: a loaded machine for the benchmarks (tw_bench --load). Busy
// threads at normal priority until the process is ended, as a customer's
// machine busy with other work. Each walks a buffer of its own larger than a
// core's caches, reading and writing as a compiler's work does, so that the
// measured program shares the caches as well as the cores.
//
//   bench-load --threads <n> [--seconds <s>]
//
// It ends with the harness that started it, and after --seconds (an hour by
// default) in any case, so that a load is never left behind.
#include "load_options.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <iostream>
#include <thread>
#include <vector>

#include <sys/prctl.h>

namespace {

// Written now and then, so that the walk has an effect the compiler keeps.
std::atomic<std::uint64_t> g_sink{0};

void walk() {
    constexpr std::size_t kWords = (4u << 20) / sizeof(std::uint64_t); // 4 MiB
    std::vector<std::uint64_t> buffer(kWords, 1);
    std::size_t at = 0;
    std::uint64_t sum = 0;
    for (std::uint64_t step = 1;; ++step) {
        // A full-period walk over the buffer (a multiplier of 5, an odd
        // increment, a power-of-two size): every word in turn, out of order.
        at = (at * 5 + 1) & (kWords - 1);
        sum += buffer[at];
        buffer[at] = sum;
        if ((step & 0xfffff) == 0)
            g_sink.store(sum, std::memory_order_relaxed);
    }
}

} // namespace

int main(int argc, char **argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const auto options = tw::bench::parseLoadOptions(args, error);
    if (!options) {
        std::cerr << "bench-load: " << error << std::endl;
        return 2;
    }
    // Ends with its parent: a harness that dies leaves no busy threads.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    for (int i = 0; i < options->threads; ++i)
        std::thread(walk).detach();
    std::cout << "threads " << options->threads << std::endl;
    std::this_thread::sleep_for(std::chrono::seconds(options->seconds));
    return 0;
}
