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

bool AppearanceWatcher::start() {
    return false;
}

void AppearanceWatcher::stop() {}

} // namespace tw::platform
