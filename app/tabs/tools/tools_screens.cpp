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

ToolsTab::SettingsPages toolsSettingsPages(const ScreenContext &context) {
    ToolsTab::SettingsPages pages;
    pages.theme = [context] { return new ThemeTab(context); };
    pages.hotKey = [context] { return new HotKeyTab(context); };
    pages.config = [context] { return new ConfigTab(context); };
    pages.applicationSetting = [context] { return new ApplicationSettingTab(context); };
    pages.about = [context] { return new AboutTab(context); };
    return pages;
}

ToolsTab *makeToolsTab(const ScreenContext &context, QWidget *parent) {
    ToolsTab::Deps deps{*context.store, toolsSettingsPages(context), context.shell.runElevated,
                        context.shell.executableDir};
    return new ToolsTab(std::move(deps), parent);
}

} // namespace tw
