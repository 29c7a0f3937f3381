// A helper thread that runs beside the thread that starts it.
#include "platform/side_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <utility>
#include <vector>

#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#endif

using tw::platform::SideThread;

TEST(SideThread, RunsItsWorkAndIsWaitedForWhenItGoes) {
    std::atomic<int> runs{0};
    std::promise<void> release;
    {
        SideThread thread([&runs, waiting = release.get_future().share()] {
            waiting.wait();
            ++runs;
        });
        EXPECT_TRUE(thread.joinable());
        release.set_value();
    }
    EXPECT_EQ(runs, 1) << "going out of scope waits for the work";

    SideThread joined([&runs] { ++runs; });
    joined.join();
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(joined.joinable());
    joined.join(); // a second join has nothing to wait for

    SideThread none;
    EXPECT_FALSE(none.joinable());
    none.join();
}

TEST(SideThread, AMovedThreadIsWaitedForOnceByItsNewOwner) {
    std::atomic<int> runs{0};
    SideThread first([&runs] { ++runs; });
    SideThread second = std::move(first);
    EXPECT_FALSE(first.joinable()); // a moved-from thread holds nothing
    EXPECT_TRUE(second.joinable());
    SideThread third([&runs] { ++runs; });
    third = std::move(second);
    EXPECT_GE(runs, 1) << "the work `third` held before has ended";
    third.join();
    EXPECT_EQ(runs, 2);
}

#ifdef __linux__

namespace {

// The processors the calling thread may run on.
std::vector<int> allowedProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cpus;
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set))
            cpus.push_back(cpu);
    return cpus;
}

// Keeps the calling thread on the given processors until it goes.
class PinnedTo {
public:
    explicit PinnedTo(const std::vector<int> &cpus) {
        sched_getaffinity(0, sizeof m_before, &m_before);
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int cpu : cpus)
            CPU_SET(cpu, &set);
        m_pinned = sched_setaffinity(0, sizeof set, &set) == 0;
    }
    ~PinnedTo() { sched_setaffinity(0, sizeof m_before, &m_before); }
    bool pinned() const { return m_pinned; }

private:
    cpu_set_t m_before;
    bool m_pinned = false;
};

} // namespace

TEST(SideThread, KeepsOffTheProcessorTheStartingThreadRunsOn) {
    const std::vector<int> cpus = allowedProcessors();
    if (cpus.size() < 2)
        GTEST_SKIP() << "this machine lets the tests use one processor";
    // Two processors: the thread may only have the one the caller is not on.
    const PinnedTo pin({cpus[0], cpus[1]});
    ASSERT_TRUE(pin.pinned());
    std::vector<int> seen;
    SideThread thread([&seen] { seen = allowedProcessors(); });
    thread.join();
    EXPECT_TRUE(thread.keptApart());
    // The other one of the two: the caller was on this one's twin when the
    // thread was made (it may have moved since).
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen.front() == cpus[0] || seen.front() == cpus[1]);
}

TEST(SideThread, WithOneProcessorItIsAPlainThread) {
    const std::vector<int> cpus = allowedProcessors();
    ASSERT_FALSE(cpus.empty());
    const PinnedTo pin({cpus[0]});
    ASSERT_TRUE(pin.pinned());
    std::vector<int> seen;
    SideThread thread([&seen] { seen = allowedProcessors(); });
    thread.join();
    EXPECT_FALSE(thread.keptApart());
    EXPECT_EQ(seen, std::vector<int>{cpus[0]}) << "it runs where its caller may";
}

#endif
