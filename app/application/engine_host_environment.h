#pragma once

// What the engine-hosting mode of the executable ("--engine-host") takes
// from the app: its root owns the engine's folders and, once the entry has
// loaded the stored settings, the store and the engine's parameters. Made
// only in that mode.

#include "inproc/engine_host_root.h"

#include <memory>

namespace tw {

std::unique_ptr<EngineHostRoot> makeEngineHostRoot();

} // namespace tw
