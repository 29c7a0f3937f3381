/*
 * Runs one function on a thread of its own, which on Linux is created with the caller's current
 * processor removed from its affinity mask. The constructor tries a pthread first and falls back
 * to std::thread when none was started; joinable and join deal with whichever exists. Both kinds
 * are held in Running on the heap, so a move leaves the address that the pthread reads its work
 * from unchanged.
 */
#include "platform/side_thread.h"

#include <thread>
#include <utility>

#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#endif

namespace tw::platform {

namespace {

#ifdef __linux__
// The processors the process may use, less the one the caller runs on; none
// when that leaves nothing (one processor, or the current one unknown).
bool processorsBeside(cpu_set_t &set) {
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return false;
    const int current = sched_getcpu();
    if (current < 0 || current >= CPU_SETSIZE || !CPU_ISSET(current, &set))
        return false;
    // With processors 0, 1 and 2 allowed and the caller on 1, the set becomes {0, 2}; with only 1
    // allowed it becomes empty.
    CPU_CLR(current, &set);
    return CPU_COUNT(&set) > 0;
}

void *runWork(void *work) {
    (*static_cast<std::function<void()> *>(work))();
    return nullptr;
}
#endif

} // namespace

struct SideThread::Running {
    std::function<void()> work;
    bool keptApart = false;
#ifdef __linux__
    pthread_t thread{};
    // True while a pthread is left to join; join clears it, since joining the same pthread twice
    // is undefined.
    bool started = false;
#endif
    std::thread fallback;
};

SideThread::SideThread(std::function<void()> work)
    : m_running(std::make_unique<Running>()) {
    m_running->work = std::move(work);
#ifdef __linux__
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) == 0) {
        cpu_set_t beside;
        // Set in the attributes, so the mask holds from the thread's first instruction instead of
        // after a start on the wrong processor.
        const bool apart = processorsBeside(beside) &&
                           pthread_attr_setaffinity_np(&attributes, sizeof beside, &beside) == 0;
        m_running->started =
            pthread_create(&m_running->thread, &attributes, runWork, &m_running->work) == 0;
        m_running->keptApart = m_running->started && apart;
        pthread_attr_destroy(&attributes);
    }
    if (m_running->started)
        return;
#endif
    // Anything the placement could not do leaves a plain thread.
    m_running->fallback = std::thread(m_running->work);
}

SideThread::SideThread() = default;

SideThread::SideThread(SideThread &&other) noexcept = default;

SideThread &SideThread::operator=(SideThread &&other) noexcept {
    if (this != &other) {
        // The old work must end first: destroying a joinable std::thread terminates the program,
        // and a pthread would go on using a freed Running.
        join();
        m_running = std::move(other.m_running);
    }
    return *this;
}

SideThread::~SideThread() {
    join();
}

bool SideThread::joinable() const {
    if (!m_running)
        return false;
#ifdef __linux__
    if (m_running->started)
        return true;
#endif
    return m_running->fallback.joinable();
}

void SideThread::join() {
    if (!m_running)
        return;
#ifdef __linux__
    if (m_running->started) {
        pthread_join(m_running->thread, nullptr);
        m_running->started = false;
    }
#endif
    if (m_running->fallback.joinable())
        m_running->fallback.join();
}

bool SideThread::keptApart() const {
    return m_running && m_running->keptApart;
}

} // namespace tw::platform
