#pragma once

// What the engine-hosting mode of the executable ("--engine-host") takes
// from the app: the engine's folders and, once it has loaded the stored
// settings, the engine's parameters. Called only in that mode.

#include "inproc/service_entry.h"

namespace tw {

ServiceEntryEnvironment engineHostEnvironment();

} // namespace tw
