#pragma once

// The composition root: the one place that makes the process-wide objects.
// They are made in layer order (the message catalogue and Qt's translations,
// common helpers, logging and the system layer, the engine link, the panel
// client, then the window-side objects: the navigation table, the theme, the
// view mode's source, the routes, the title pictures' folder, the frame
// pacing and the file picker) and destroyed in reverse, and each keeps its
// accessor (commonPrint(), clashCore(), apiService() ...). Making an object
// starts no work: the app shell starts what it needs, in the start-up order,
// once everything exists. The app shell owns the one AppRoot, made after the
// application object and gone before it.

#include "base/process_wide.h"

#include <QString>

#include <memory>
#include <optional>

namespace tw {

namespace l10n {
class MessageLookup;
}
namespace other {
class PinyinConverter;
}

class ApiService;
class AppPath;
class AppRoutes;
class ClashCore;
class ClashMessage;
class ClashService;
class CommonPrint;
class ConfigService;
class CredentialStore;
class Debouncer;
class Navigation;
class PanelTransport;
class Picker;
class Preferences;
class ProxyPlugin;
class ProxyRuleSource;
class Render;
class Request;
class SingleInstanceLock;
class System;
class Theme;
class TitleMasks;
class ToolkitTranslations;
class Throttler;
class ViewModeSource;
class WidgetFrameGate;
class Windows;

class AppRoot {
public:
    struct Options {
        // The engine executable; empty: the engine link's default (beside the app).
        QString enginePath;
    };

    explicit AppRoot(const Options &options = {});
    ~AppRoot();
    AppRoot(const AppRoot &) = delete;
    AppRoot &operator=(const AppRoot &) = delete;

private:
    // Declared in the order of making; C++ destroys them in reverse.
    ProcessWideInstance<l10n::MessageLookup> m_messages;
    ProcessWideInstance<ToolkitTranslations> m_toolkitTranslations;
    ProcessWideInstance<Debouncer> m_debouncer;
    ProcessWideInstance<Throttler> m_throttler;
    ProcessWideInstance<CommonPrint> m_commonPrint;
    ProcessWideInstance<AppPath> m_appPath;
    std::unique_ptr<CredentialStore> m_credentials;
    ProcessWideInstance<Preferences> m_preferences;
    ProcessWideInstance<SingleInstanceLock> m_singleInstanceLock;
    ProcessWideInstance<ProxyRuleSource> m_proxyRules;
    ProcessWideInstance<Request> m_request;
    std::unique_ptr<ProcessWideInstance<Windows>> m_windows; // Windows only
    ProcessWideInstance<System> m_system;
    ProcessWideInstance<other::PinyinConverter> m_pinyin;
    ProcessWideInstance<ProxyPlugin> m_proxy;
    ProcessWideInstance<ClashMessage> m_clashMessage;
    ProcessWideInstance<ClashService> m_clashService;
    ProcessWideInstance<ClashCore> m_clashCore;
    // Shared by the panel client and the remote-configuration fetcher, so
    // it goes after both.
    std::unique_ptr<PanelTransport> m_panelTransport;
    ProcessWideInstance<ApiService> m_apiService;
    ProcessWideInstance<ConfigService> m_configService;
    ProcessWideInstance<Navigation> m_navigation;
    ProcessWideInstance<Theme> m_theme;
    // Follows the session's state while there is one.
    ProcessWideInstance<ViewModeSource> m_viewModes;
    ProcessWideInstance<AppRoutes> m_routes;
    // Where window titles drawn in an earlier run are read back from.
    ProcessWideInstance<TitleMasks> m_titleMasks;
    std::unique_ptr<WidgetFrameGate> m_frames;
    ProcessWideInstance<Render> m_render;
    ProcessWideInstance<Picker> m_picker;
};

} // namespace tw
