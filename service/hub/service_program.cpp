/*
 * Wires the service together: one log ring is shared by the engine slot and the hub, so engine
 * output and refused starts end up in the same log. The hub's port and the bound port are the same
 * constant, which the Host check depends on.
 */
#include "hub/service_program.h"

#include "hub/caller_check.h"
#include "hub/engine_process.h"
#include "hub/hub.h"
#include "hub/log_ring.h"
#include "hub/service_constants.h"

#include <cstdio>
#include <string>

namespace tw::service {

ServiceProgram startServiceProgram() {
#ifdef _WIN32
    const char separator = '\\';
#else
    const char separator = '/';
#endif
    const std::string folder = ownExecutableFolder();
    auto ring = std::make_shared<LogRing>();

    ServiceProgram program;
    // Set before binding, so the caller receives a slot even when the bind fails; it must test
    // server before using it.
    program.slot = std::make_shared<EngineSlot>(makeSystemLauncher(), ring);

    HubOptions options;
    options.serviceDir = folder;
    options.port = kListenPort;
    const std::string app = folder + separator + kAppFileName;
    options.callerCheck = makeSystemCallerCheck(app);
    options.callersCheck = makeSystemCallersCheck(app);
    auto server = std::make_unique<HttpServer>(std::make_shared<Hub>(options, program.slot, ring));

    const platform::Result<> bound = server->bind(kListenPort);
    if (!bound) {
        std::fprintf(stderr, "error binding to %s:%d: %s\n", kListenAddress, kListenPort,
                     bound.error().c_str());
        std::fflush(stderr);
        return program;
    }
    program.server = std::move(server);
    return program;
}

} // namespace tw::service
