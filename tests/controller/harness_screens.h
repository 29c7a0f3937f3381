#pragma once

// A screen context over a controller harness: its store, the controller's
// three facades and the preferences, the rest left empty, for screen tests that
// run against the engine stand-in. A test adds what its screen reaches
// beyond that (the panel client, a fake clock, recording routes).

#include "controller_fixture.h"

#include "controller/engine_tools.h"
#include "pages/screen_context.h"

namespace tw::test {

inline ScreenContext screensOf(ControllerHarness &harness) {
    ScreenContext context;
    context.store = &harness.store();
    context.controller = &harness.controller();
    context.proxies = &harness.proxies();
    context.engine = &harness.parts().engineTools();
    context.preferences = &harness.preferences();
    return context;
}

} // namespace tw::test
