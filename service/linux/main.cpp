// TidewellHelperService on Linux: runs the hub in the foreground under the
// system's service manager (see tidewell-helper.service). SIGTERM or SIGINT
// ends the engine it runs (bounded wait) and then the process with code 0.
#include "hub/caller_check.h"
#include "hub/engine_process.h"
#include "hub/engine_slot.h"
#include "hub/http_server.h"
#include "hub/hub.h"
#include "hub/log_ring.h"
#include "hub/service_constants.h"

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

  const std::string folder = ownExecutableFolder();
  auto ring = std::make_shared<LogRing>();
  auto slot = std::make_shared<EngineSlot>(makeSystemLauncher(), ring);

  HubOptions options;
  options.serviceDir = folder;
  options.port = kListenPort;
  options.callerCheck = makeSystemCallerCheck(folder + "/" + kAppFileName);
  auto hub = std::make_shared<Hub>(options, slot, ring);
  HttpServer server(hub);

  std::string error;
  if (!server.bind(kListenPort, error)) {
    std::fprintf(stderr, "error binding to %s:%d: %s\n", kListenAddress, kListenPort,
                 error.c_str());
    return 1;
  }

  std::thread([stopSignals, slot]() {
    int signal = 0;
    sigwait(&stopSignals, &signal);
    slot->stopEngineWithin(std::chrono::milliseconds(2000));
    std::fflush(nullptr);
    std::_Exit(0);
  }).detach();

  server.serve();
  return 0;
}
