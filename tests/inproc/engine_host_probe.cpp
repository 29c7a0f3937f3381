// A stand-in for the app's main: it calls the second entry point first, the
// way the app's executable does, and otherwise runs a trivial "normal path".
// The engine-hosting mode takes its folders and profile from the environment
// that the probe's test sets:
//   TIDEWELL_PROBE_HOME    the engine's home folder
//   TIDEWELL_PROBE_ASSETS  the folder with the geo-data files
//   TIDEWELL_PROBE_PROFILE the profile id of the engine's parameters
#include "inproc/engine_host_root.h"
#include "inproc/service_entry.h"

#include "models/core.h"
#include "models/core_state.h"

#include <cstdio>
#include <memory>

namespace {

class ProbeRoot : public tw::EngineHostRoot {
public:
    tw::ServiceEntryEnvironment environment() override {
        tw::ServiceEntryEnvironment env;
        env.homeDir = qEnvironmentVariable("TIDEWELL_PROBE_HOME");
        env.assetsDataDir = qEnvironmentVariable("TIDEWELL_PROBE_ASSETS");
        env.updateConfigParams = [] {
            tw::UpdateConfigParams params;
            params.profileId = qEnvironmentVariable("TIDEWELL_PROBE_PROFILE");
            return params;
        };
        env.coreState = [] { return tw::CoreState(); };
        return env;
    }
};

} // namespace

int main(int argc, char **argv) {
    const auto makeRoot = []() -> std::unique_ptr<tw::EngineHostRoot> {
        return std::make_unique<ProbeRoot>();
    };
    if (const auto exitCode = tw::runSecondEntryIfAsked(argc, argv, makeRoot))
        return *exitCode;
    std::puts("main instance");
    return 0;
}
