#include "tabs/tools/tools_screens.h"

#include "controller/app_controller.h"
#include "enum/enums.h"
#include "system/app_path.h"
#include "tabs/about_tab.h"
#include "tabs/application_setting_tab.h"
#include "tabs/config_tab.h"
#include "tabs/hot_key_tab.h"
#include "tabs/theme_tab.h"
#include "tabs/tools/connections_tab.h"
#include "tabs/tools/logs_tab.h"
#include "tabs/tools/requests_tab.h"
#include "tabs/tools/resources_tab.h"
#include "ui_support/navigation.h"

namespace tw {

void registerToolsTabs(AppStore &store, AppController &controller, ToolsEngine engine) {
    navigation().registerTab(PageLabel::requests, [&store](QWidget *parent) -> QWidget * {
        return new RequestsTab(store, parent);
    });
    navigation().registerTab(PageLabel::connections, [engine](QWidget *parent) -> QWidget * {
        return new ConnectionsTab(engine, parent);
    });
    navigation().registerTab(PageLabel::resources, [&store, engine](QWidget *parent) -> QWidget * {
        return new Resources(
            store, engine, [] { return appPath().homeDirPath(); }, parent);
    });
    navigation().registerTab(PageLabel::logs, [&store, &controller](QWidget *parent) -> QWidget * {
        return new LogsTab(
            store, [&controller] { return controller.exportLogs(); }, parent);
    });
}

ToolsTab::SettingsPages toolsSettingsPages(AppStore &store, AppController &controller) {
    ToolsTab::SettingsPages pages;
    pages.theme = [&store] { return new ThemeTab(store); };
    // Without the shell's HotKeys here, global hot keys are not paused while
    // a key is recorded and refusals are not shown on the rows.
    pages.hotKey = [&store, &controller] { return new HotKeyTab(store, controller, nullptr); };
    pages.config = [&store] { return new ConfigTab(store); };
    pages.applicationSetting = [&store] { return new ApplicationSettingTab(store); };
    pages.about = [&controller] { return new AboutTab(controller); };
    return pages;
}

ToolsTab *makeToolsTab(AppStore &store, AppController &controller, QWidget *parent) {
    ToolsTab::Deps deps{store, toolsSettingsPages(store, controller), ToolsTab::systemRunElevated(),
                        appPath().executableDirPath()};
    return new ToolsTab(std::move(deps), parent);
}

} // namespace tw
