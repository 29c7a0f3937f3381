#include "platform/os_appearance.h"

namespace tw::platform {

// The desktop's settings are read by the Qt layer (gsettings); nothing here.
AppearanceReading readAppearance(const AppearanceKeys &) {
    return {};
}

struct AppearanceWatcher::Impl {};

AppearanceWatcher::AppearanceWatcher(AppearanceKeys, std::function<void()>)
    : m_impl(std::make_unique<Impl>()) {}

AppearanceWatcher::~AppearanceWatcher() = default;

Result<> AppearanceWatcher::start() {
    return Failure{"the desktop's appearance is not watched here"};
}

void AppearanceWatcher::stop() {}

} // namespace tw::platform
