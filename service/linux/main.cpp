// TidewellHelperService on Linux: runs the hub in the foreground under the
// system's service manager (see tidewell-helper.service). SIGTERM or SIGINT
// ends the engine it runs (bounded wait) and then the process with code 0.

#include "hub/service_program.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <thread>

using namespace tw::service;

int main() {
    // Writes to a client that went away must not end the service.
    std::signal(SIGPIPE, SIG_IGN);

    // Block the stop signals in every thread; one thread waits for them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    ServiceProgram program = startServiceProgram();
    if (!program.server)
        return 1;
    auto slot = program.slot;

    std::thread([stopSignals, slot]() {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        slot->stopEngineWithin(std::chrono::milliseconds(2000));
        std::fflush(nullptr);
        std::_Exit(0);
    }).detach();

    program.server->serve();
    return 0;
}
