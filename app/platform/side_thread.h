#pragma once

// A short-lived helper thread that runs beside the thread that starts it,
// never in its place. Linux puts a new thread on its parent's processor at
// first, and a new thread may take that processor from its parent for a
// whole scheduler tick (4 ms) before the balancer moves one of them to an
// idle processor: at start-up that is the UI thread losing 4 ms to the very
// work meant to save it time. Where the process may run on more than one
// processor the thread is kept off the starting thread's current one;
// elsewhere (Windows included) it is a plain thread.
//
//     platform::SideThread warmUp([] { loadFontConfiguration(); });
//     ...
//     warmUp.join();  // or let it go out of scope

#include <functional>
#include <memory>

namespace tw::platform {

class SideThread {
public:
    SideThread();
    explicit SideThread(std::function<void()> work);
    SideThread(SideThread &&other) noexcept;
    SideThread &operator=(SideThread &&other) noexcept;
    SideThread(const SideThread &) = delete;
    SideThread &operator=(const SideThread &) = delete;
    // Waits for the work to end.
    ~SideThread();

    bool joinable() const;
    void join();
    // Whether the thread was kept off the starting thread's processor (for
    // the tests; false where that is not possible).
    bool keptApart() const;

private:
    struct Running;
    std::unique_ptr<Running> m_running;
};

} // namespace tw::platform
