/*
 * Builds the process-wide objects and wires them together. Several later members take earlier ones
 * by reference or raw pointer, so the declaration order in the class carries the dependencies;
 * members not listed in the constructor are default-made in that same order. The constructor body
 * adds the links that need both ends to exist.
 */
#include "root/app_root.h"

#include "clash/clash_core.h"
#include "clash/clash_message.h"
#include "clash/clash_service.h"
#include "common/debouncer.h"
#include "common/throttler.h"
#include "l10n/message_lookup.h"
#include "l10n/toolkit_locale.h"
#include "log/common_print.h"
#include "panel/api_service.h"
#include "panel/config_service.h"
#include "panel/panel_transport.h"
#include "root/helper_service_link.h"
#include "shell/app_routes.h"
#include "shell/title_text.h"
#include "system/app_path.h"
#include "system/http_settings.h"
#include "system/keychain_credential_store.h"
#include "system/pinyin.h"
#include "system/preferences.h"
#include "system/proxy_plugin.h"
#include "system/request.h"
#include "system/single_instance_lock.h"
#include "system/system.h"
#include "system/windows.h"
#include "ui_support/navigation.h"
#include "ui_support/picker.h"
#include "ui_support/render.h"
#include "widgets/base_navigator.h"
#include "widgets/card_shape.h"
#include "widgets/theme.h"

namespace tw {

namespace {

// Null on other platforms, so m_windows is empty there.
std::unique_ptr<ProcessWideInstance<Windows>> makeWindows() {
#ifdef Q_OS_WIN
    return std::make_unique<ProcessWideInstance<Windows>>();
#else
    return nullptr;
#endif
}

ClashService::Options engineLinkOptions(const AppRoot::Options &options, Request &request) {
    ClashService::Options link;
    link.enginePath = options.enginePath;
    // The link keeps a reference to `request`, which must outlive it: m_request is declared before
    // m_clashService.
    link.helper = std::make_shared<HelperServiceLink>(request);
    return link;
}

} // namespace

AppRoot::AppRoot(const Options &options)
    : m_credentials(std::make_unique<KeychainCredentialStore>())
    , m_preferences(m_appPath->sharedPreferencesPath(), m_credentials.get())
    , m_windows(makeWindows())
    , m_clashService(engineLinkOptions(options, *m_request))
    , m_clashCore(*m_clashService)
    , m_panelTransport(std::make_unique<PanelTransport>())
    , m_apiService(*m_panelTransport)
    , m_configService(*m_panelTransport, m_apiService.get())
    , m_titleMasks(m_appPath->titleMaskCachePath())
    , m_frames(std::make_unique<WidgetFrameGate>())
    , m_render(*m_frames, *m_debouncer)
    , m_picker(std::make_unique<SystemFileDialogs>(),
               [paths = m_appPath.get()] { return paths->downloadDirPath(); }) {
    // ConfigService takes the ApiService when made, so the way back can be set only now.
    m_apiService->setConfigService(m_configService.get());
    QObject::connect(m_frames.get(), &WidgetFrameGate::fontCacheReleased, m_theme.get(),
                     &Theme::resolveFontsAgain);
    // The theme is only the context object here: its destruction ends the connection.
    QObject::connect(m_frames.get(), &WidgetFrameGate::drawingMemoryReleased, m_theme.get(),
                     [] { forgetCardShapes(); });
    m_proxy->setMarkerPath(m_appPath->systemProxyMarkerPath());
}

// Defaulted here because the unique_ptr members need complete types to delete what they hold, and
// the header only declares those.
AppRoot::~AppRoot() = default;

} // namespace tw
