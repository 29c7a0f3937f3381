/*
 * Keeps at most one engine process and replaces it under a single lock. The public methods take
 * that lock and the helpers ending in Locked rely on it being held; the mutex is not recursive, so
 * a helper must not call a public method. A restart stops the old engine before it launches the
 * new one, whose error output is read on a detached thread.
 */
#include "hub/engine_slot.h"

#include "hub/engine_process.h"
#include "hub/log_ring.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>

namespace tw::service {

EngineSlot::EngineSlot(std::unique_ptr<EngineLauncher> launcher, std::shared_ptr<LogRing> ring,
                       std::chrono::milliseconds stopWait)
    : m_launcher(std::move(launcher))
    , m_ring(std::move(ring))
    , m_stopWait(stopWait) {}

// Defined here, where the types behind the unique_ptr members are complete; the header only
// forward-declares them.
EngineSlot::~EngineSlot() = default;

std::string EngineSlot::stopEngine() {
    std::lock_guard lock(m_mutex);
    stopLocked();
    return {};
}

void EngineSlot::stopEngineWithin(std::chrono::milliseconds limit) {
    std::unique_lock lock(m_mutex, std::defer_lock);
    // The limit covers the wait for the lock alone: 500 ms here and the default stop wait can add
    // up to about 2000 ms.
    if (!lock.try_lock_for(limit))
        return;
    stopLocked();
}

std::string EngineSlot::restartEngine(const std::string &program, const std::string &argument) {
    std::lock_guard lock(m_mutex);
    stopLocked();
    return startLocked(program, argument);
}

bool EngineSlot::hasEngine() const {
    std::lock_guard lock(m_mutex);
    // An engine that ended by itself still counts until the next stop or restart.
    return m_process != nullptr;
}

void EngineSlot::stopLocked() {
    std::unique_ptr<EngineProcess> process = std::move(m_process);
    if (!process)
        return;
    process->terminate();
    // The slot is free again after the bounded wait whatever the outcome; the
    // back end reaps a process that ends later.
    process->waitFor(m_stopWait);
}

std::string EngineSlot::startLocked(const std::string &program, const std::string &argument) {
    LaunchResult result = m_launcher->launch(program, argument);
    if (!result.process) {
        m_ring->appendLine(result.error);
        return result.error;
    }
    m_process = std::move(result.process);
    auto reader = m_process->takeErrorReader();
    try {
        // The thread shares ownership of the ring and holds no pointer to the slot, so it can
        // outlive the slot.
        std::thread([reader = std::move(reader), ring = m_ring]() mutable {
            if (!readEngineErrors(reader, *ring)) {
                std::fprintf(stderr, "reading the engine's error output failed; no more lines are "
                                     "collected from this engine\n");
                std::fflush(stderr);
            }
            reader = nullptr; // closes the pipe's read end
        }).detach();
    } catch (const std::system_error &error) {
        // Without a reader the engine would block on a full pipe: give up.
        std::fprintf(stderr, "cannot start the engine's reader thread: %s\n", error.what());
        std::fflush(stderr);
        // Runs no destructors or exit handlers, hence the explicit flush before it.
        std::_Exit(1);
    }
    return {};
}

} // namespace tw::service
