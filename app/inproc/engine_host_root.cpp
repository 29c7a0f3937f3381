/*
 * Defines the root's construction, destruction and default environment where the types of its
 * process-wide members are complete.
 */
#include "inproc/engine_host_root.h"

#include "clash/clash_message.h"
#include "inproc/service_entry.h"
#include "l10n/message_lookup.h"
#include "log/common_print.h"

namespace tw {

EngineHostRoot::EngineHostRoot() = default;

EngineHostRoot::~EngineHostRoot() = default;

ServiceEntryEnvironment EngineHostRoot::environment() {
    return {};
}

} // namespace tw
