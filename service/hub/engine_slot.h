#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>

namespace tw::service {

class EngineLauncher;
class EngineProcess;
class LogRing;

// Holds the one engine process the service runs and starts its reader thread.
class EngineSlot {
public:
    // How long a stop waits for the ended engine before it frees the slot anyway,
    // so that one stuck process never blocks later starts and stops.
    static constexpr std::chrono::milliseconds kDefaultStopWait{1500};

    EngineSlot(std::unique_ptr<EngineLauncher> launcher, std::shared_ptr<LogRing> ring,
               std::chrono::milliseconds stopWait = kDefaultStopWait);
    ~EngineSlot();

    EngineSlot(const EngineSlot &) = delete;
    EngineSlot &operator=(const EngineSlot &) = delete;

    // Ends the engine, if any, and empties the slot. Always returns "".
    std::string stopEngine();

    // Ends the current engine and starts `program` with its one argument under
    // one hold of the slot's lock, so overlapping requests take effect one after
    // the other. Returns "" on success, otherwise the failure text (also
    // appended to the ring).
    std::string restartEngine(const std::string &program, const std::string &argument);

    // Like stopEngine, but gives up when the lock is not free within `limit`
    // (used on the way out of the process).
    void stopEngineWithin(std::chrono::milliseconds limit);

    bool hasEngine() const;

private:
    void stopLocked();
    std::string startLocked(const std::string &program, const std::string &argument);

    std::unique_ptr<EngineLauncher> m_launcher;
    std::shared_ptr<LogRing> m_ring; // shared with the reader threads
    std::chrono::milliseconds m_stopWait;
    mutable std::timed_mutex m_mutex; // before the ring's lock, never after it
    std::unique_ptr<EngineProcess> m_process;
};

} // namespace tw::service
