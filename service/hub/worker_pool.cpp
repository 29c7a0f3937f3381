/*
 * Runs posted functions on a set of threads that share two queues and a stop flag. post queues the
 * work and wakes one thread; run takes an item under the mutex and executes it after unlocking.
 * stop wakes and joins every thread, after which start can be called again.
 */
#include "hub/worker_pool.h"

#include <algorithm>

namespace tw::service {

WorkerPool::~WorkerPool() {
    stop();
}

void WorkerPool::start(int threads) {
    for (int i = 0; i < std::max(1, threads); ++i)
        m_threads.emplace_back([this] { run(); });
}

void WorkerPool::post(std::function<void()> work, Lane lane) {
    {
        std::lock_guard lock(m_mutex);
        (lane == Lane::first ? m_first : m_after).push_back(std::move(work));
    }
    m_ready.notify_one();
}

void WorkerPool::stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_ready.notify_all();
    // A pool thread must not call stop, as it would join itself.
    for (auto &thread : m_threads)
        thread.join();
    m_threads.clear();
    m_first.clear();
    m_after.clear();
    m_stopping = false;
}

void WorkerPool::run() {
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock lock(m_mutex);
            m_ready.wait(lock,
                         [this] { return m_stopping || !m_first.empty() || !m_after.empty(); });
            if (m_stopping)
                return;
            auto &queue = m_first.empty() ? m_after : m_first;
            work = std::move(queue.front());
            queue.pop_front();
        }
        work();
    }
}

} // namespace tw::service
