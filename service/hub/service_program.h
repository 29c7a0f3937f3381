#pragma once

// What both service entries (the Windows service and the Linux foreground
// program) run: the hub for the installation folder this program lives in,
// bound to the fixed loopback port.

#include "hub/engine_slot.h"
#include "hub/http_server.h"

#include <memory>

namespace tw::service {

struct ServiceProgram {
    std::shared_ptr<EngineSlot> slot;
    std::unique_ptr<HttpServer> server;
};

// Builds the hub (only the app beside this program may drive it) and binds
// 127.0.0.1:47890. When the port cannot be bound it prints
// "error binding to ..." on standard error and gives a program without server.
ServiceProgram startServiceProgram();

} // namespace tw::service
