#include "tabs/tools/tools_screens.h"

#include "controller/app_controller.h"
#include "enum/enums.h"
#include "system/app_path.h"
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
    Q_UNUSED(store);
    Q_UNUSED(controller);
    ToolsTab::SettingsPages pages;
    // The settings pages, each wired with one line here as it lands, e.g.
    //     pages.theme = [&store] { return new ThemeTab(store); };
    // Until then the rows open a placeholder page.
    pages.theme = {};
    pages.hotKey = {};
    pages.config = {};
    pages.applicationSetting = {};
    pages.about = {};
    return pages;
}

ToolsTab *makeToolsTab(AppStore &store, AppController &controller, QWidget *parent) {
    ToolsTab::Deps deps{store, toolsSettingsPages(store, controller), ToolsTab::systemRunElevated(),
                        appPath().executableDirPath()};
    return new ToolsTab(std::move(deps), parent);
}

} // namespace tw
