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

ToolsTab::SettingsPages toolsSettingsPages(AppStore &store, AppController &controller,
                                           HotKeys *hotKeys) {
    ToolsTab::SettingsPages pages;
    pages.theme = [&store] { return new ThemeTab(store); };
    pages.hotKey = [&store, &controller, hotKeys] {
        return new HotKeyTab(store, controller, hotKeys);
    };
    pages.config = [&store] { return new ConfigTab(store); };
    pages.applicationSetting = [&store] { return new ApplicationSettingTab(store); };
    pages.about = [&controller] { return new AboutTab(controller); };
    return pages;
}

ToolsTab *makeToolsTab(AppStore &store, AppController &controller, HotKeys *hotKeys,
                       QWidget *parent) {
    ToolsTab::Deps deps{store, toolsSettingsPages(store, controller, hotKeys),
                        ToolsTab::systemRunElevated(), appPath().executableDirPath()};
    return new ToolsTab(std::move(deps), parent);
}

} // namespace tw
