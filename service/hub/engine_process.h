#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "hub/line_reader.h"

namespace tw::service {

// One engine process started by the service. The platform back ends (Windows
// and POSIX) implement it; tests may put a scripted one in its place.
class EngineProcess {
public:
    virtual ~EngineProcess() = default;

    // Ends the process (exit code 1 where the system lets us choose it).
    // Failures are ignored: a process that already ended is fine.
    virtual void terminate() = 0;

    // Waits up to `limit` for the process to end; true when it has ended.
    virtual bool waitFor(std::chrono::milliseconds limit) = 0;

    // Hands over the read end of the engine's error-output pipe as a read
    // function; the caller's reader thread owns it from then on and closes it
    // when the function object is destroyed. Called once.
    virtual std::function<ReadChunk(char *, size_t)> takeErrorReader() = 0;
};

struct LaunchResult {
    std::unique_ptr<EngineProcess> process; // set on success
    std::string error;                      // the failure text otherwise
};

// Starts `program` with exactly one argument, its standard error a new pipe.
class EngineLauncher {
public:
    virtual ~EngineLauncher() = default;
    virtual LaunchResult launch(const std::string &program, const std::string &argument) = 0;
};

// The launcher of this platform.
std::unique_ptr<EngineLauncher> makeSystemLauncher();

} // namespace tw::service
