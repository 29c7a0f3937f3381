#pragma once

#include "hub/caller_check.h"
#include "hub/service_constants.h"

#include <string>

namespace tw::service::test {

inline std::string joinPath(const std::string &folder, const std::string &name) {
#ifdef _WIN32
    return folder + "\\" + name;
#else
    return folder + "/" + name;
#endif
}

// The folder the fake engine and the fake app are installed in: beside the
// test programs (found from the running test, so it works under wine too).
inline std::string fakeInstallFolder() {
    return joinPath(ownExecutableFolder(), "fake-install");
}

inline std::string fakeEnginePath() {
    return joinPath(fakeInstallFolder(), kEngineFileName);
}

inline std::string fakeAppPath() {
    return joinPath(fakeInstallFolder(), kAppFileName);
}

} // namespace tw::service::test
