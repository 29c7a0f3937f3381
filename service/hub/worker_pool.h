#pragma once

// The threads that run the HTTP server's blocking work (caller checks and the
// routes' work), in two lanes: work that may be the app's runs first, and
// work for connections known to be another program's (looking up who holds a
// connection, their requests) waits until nothing else does, so other
// programs cannot queue the app's calls behind theirs.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tw::service {

enum class Lane { first, after };

class WorkerPool {
public:
    WorkerPool() = default;
    ~WorkerPool();
    WorkerPool(const WorkerPool &) = delete;
    WorkerPool &operator=(const WorkerPool &) = delete;

    void start(int threads);
    void post(std::function<void()> work, Lane lane);
    // Ends the threads once their current work is done; queued work is dropped.
    void stop();

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::function<void()>> m_first;
    std::deque<std::function<void()>> m_after;
    std::vector<std::thread> m_threads;
    bool m_stopping = false;
};

} // namespace tw::service
