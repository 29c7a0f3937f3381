#include "application/app_session.h"

#include "application/application.h"
#include "application/exit_sequence.h"
#include "application/periodic_tasks.h"
#include "application/route_registry.h"
#include "application/screen_context_maker.h"
#include "application/shell_ui.h"
#include "base/process_wide.h"
#include "clash/clash_core.h"
#include "clash/clash_message.h"
#include "clash/clash_service.h"
#include "common/debouncer.h"
#include "common/page_clock.h"
#include "controller/app_controller.h"
#include "controller/app_ops.h"
#include "controller/controller_parts.h"
#include "controller/proxy_selection.h"
#include "controller/subscription_address.h"
#include "l10n/toolkit_locale.h"
#include "log/common_print.h"
#include "log/spawn_logged.h"
#include "models/log.h"
#include "pages/chat/chat_runtime.h"
#include "panel/api_service.h"
#include "panel/config_service.h"
#include "panel/init_service.h"
#include "platform/hot_keys.h"
#include "providers/account_states.h"
#include "providers/app_store.h"
#include "providers/config_persister.h"
#include "providers/derived_states.h"
#include "providers/engine_params.h"
#include "providers/update_loop.h"
#include "shell/app_links.h"
#include "shell/connectivity.h"
#include "shell/hot_keys.h"
#include "shell/tray.h"
#include "shell/window.h"
#include "shell/window_system_events.h"
#include "system/app_path.h"
#include "system/http_settings.h"
#include "system/preferences.h"
#include "system/proxy_plugin.h"
#include "system/request.h"
#include "system/system.h"
#include "system/windows.h"
#include "ui_support/os_appearance.h"
#include "ui_support/picker.h"
#include "ui_support/render.h"
#include "ui_support/screen_size.h"
#include "ui_support/text_style.h"
#include "widgets/base_navigator.h"
#include "widgets/navigator.h"
#include "widgets/page_controller.h"
#include "widgets/theme.h"
#include "widgets/theme_binder.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <stdexcept>

#include <qcoro/qcorosignal.h>

namespace tw {

namespace {

// What the process-wide HTTP settings read, from any thread. Shared by the
// store's listener and the installed provider, which the proxy-rule source
// keeps until the composition root goes: a worker's request may ask it after
// the session is gone.
struct EngineProxyCells {
    std::atomic<bool> engineRunning{false};
    std::atomic<qint64> mixedPort{7890};
};

// A step's failure as an error the exit sequence logs.
void require(const std::optional<bool> &done, const char *what) {
    if (done != true)
        throw std::runtime_error(what);
}

// The benchmarks' mark: "<name> <monotonic ns>" appended to the file.
void appendBenchMark(const QString &file, const char *name) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
    std::ofstream out(file.toStdString(), std::ios::app);
    out << name << ' ' << ns << '\n';
    if (!out)
        commonPrint().log(QStringLiteral("cannot write the benchmark mark to ") + file);
}

// The benchmarks' hooks: the first drawn frame marked, the window hidden
// `hideAfterMs` later (as closing it with minimise-on-exit does). Marked in
// the signal itself: a queued resumption would come only after the start-up
// work that follows the first frame.
void watchFirstFrame(const QString &marks, int hideAfterMs, QPointer<ShellUi> ui,
                     QPointer<Window> window, Application *application) {
    QObject::connect(
        application, &Application::firstFrameShown, application,
        [marks, hideAfterMs, ui, window] {
            if (!marks.isEmpty())
                appendBenchMark(marks, "first-frame");
            if (hideAfterMs >= 0 && window)
                QTimer::singleShot(hideAfterMs, window.data(), [ui] {
                    if (ui)
                        ui->hideWindow();
                });
        },
        Qt::SingleShotConnection);
}

} // namespace

AppSession::AppSession(StartupResult startup, AppLinkServer &links, std::optional<QString> ownLink,
                       QObject *parent)
    : QObject(parent)
    , m_links(links)
    , m_runner(std::make_unique<ProcessCommandRunner>())
    , m_clock(std::make_unique<PageClock>())
    , m_startup(std::move(startup)) {
    const QSizeF screen = getScreenSize();
    m_store = std::make_unique<AppStore>(
        m_startup.config,
        AppState::initial(screen.width() > 0 ? screen.width() : 1280, system().version()),
        &apiService());
    m_persister = std::make_unique<ConfigPersister>(*m_store, preferences());
    if (m_startup.unsaved)
        m_persister->requestSave();
    m_engineParams =
        std::make_unique<EngineParams>(*m_store, QCoreApplication::applicationVersion());
    m_updateLoop = std::make_unique<UpdateLoop>(clashCore());
    m_appearance = createOsAppearance(*m_runner);
    m_themeBinder = std::make_unique<ThemeBinder>(theme(), m_appearance.get());

    // The kit's style, palette and fonts and the stored language (or the
    // system's: direction, fonts and Qt's own texts) before the first widget
    // is made. Made earlier, the window kept the toolkit's default font (the
    // application font set afterwards never reached it), and so did every
    // container in it: the first frame set up a font engine and its
    // fallbacks for that font alone.
    // Later changes come through the root object.
    theme().install();
    applyLocaleAndTheme();

    m_window = std::make_unique<Window>(m_store->config().windowProps);
    m_navigator = new Navigator;
    m_window->setContent(m_navigator);
    m_tray = std::make_unique<Tray>();
    m_hotKeys = std::make_unique<HotKeys>(platform::makeSystemHotKeyBackend());
    m_windowEvents = std::make_unique<WindowSystemEvents>();
    m_connectivity = std::make_unique<Connectivity>();
    m_linkManager = std::make_unique<LinkManager>(links);

    Tray *tray = m_tray.get();
    ConfigPersister *persister = m_persister.get();
    using namespace std::chrono_literals;
    // Budgets, each well above what the step takes on a loaded machine: the
    // desktop's proxy setting is a dozen gsettings runs (each a process and a
    // bus call; they run side by side, in three rounds), the helper service's
    // stop an HTTP call, the clean-up of
    // related processes (Windows) a second's pause between two listings.
    QList<ExitSequence::Step> steps{
        {QStringLiteral("put the system proxy back"), 2000ms,
         []() -> QCoro::Task<void> {
             QCoro::Task<std::optional<bool>> clearing = proxy().stopProxy();
             require(co_await clearing, "the system proxy could not be put back");
         }},
        {QStringLiteral("save the settings"), 1000ms,
         [persister]() -> QCoro::Task<void> {
             QCoro::Task<bool> saving = persister->flush();
             require(co_await saving, "the settings could not be saved");
         }},
        {QStringLiteral("stop the engine"), 1000ms,
         []() -> QCoro::Task<void> {
             QCoro::Task<void> stopping = clashCore().shutdown();
             co_await stopping;
         }},
        {QStringLiteral("close the engine link"), 200ms,
         []() -> QCoro::Task<void> {
             QCoro::Task<bool> closing = clashService().destroy();
             co_await closing;
         }},
        {QStringLiteral("end related processes"), 2000ms,
         []() -> QCoro::Task<void> {
             if (Windows *w = windows()) {
                 QCoro::Task<void> ending = w->killAllRelatedProcesses();
                 co_await ending;
             }
         }},
        {QStringLiteral("remove the tray icon"), 200ms,
         [tray]() -> QCoro::Task<void> {
             tray->remove();
             co_return;
         }},
    };
    m_exit = std::make_unique<ExitSequence>(std::move(steps), [] { system().exit(); });

    ShellUi::Parts ui{*m_window,
                      *m_navigator,
                      *m_store,
                      *m_tray,
                      *m_linkManager,
                      picker(),
                      render(),
                      *m_exit,
                      [] { return apiService().token().has_value(); },
                      [] { return request().checkForUpdateOutcome(); }};
    // One for the app's life: each home page view follows it.
    m_pages = std::make_unique<PageController>();
    ui.pages = m_pages.get();
    m_ui = std::make_unique<ShellUi>(std::move(ui));

    AppStore *store = m_store.get();
    ControllerDeps deps{*m_store,
                        clashCore(),
                        *m_updateLoop,
                        *m_engineParams,
                        *m_persister,
                        preferences(),
                        debouncer(),
                        *m_ui,
                        {appPath().homeDirPath(),
                         QDir(appPath().executableDirPath()).filePath(QStringLiteral("data")),
                         appPath().profilesPath()},
                        [] { return system().authorizeCore(); },
                        [](QUrl url, QString path, qint64 maxBytes) {
                            return request().downloadToFile(url, path, maxBytes);
                        },
                        [store] {
                            return panelAddressesOf(&apiService(), &configService(),
                                                    store->account().subscribeInfo().get());
                        }};
    m_controllerParts = std::make_unique<ControllerParts>(deps);
    m_controller = std::make_unique<AppController>(*m_controllerParts);

    Application::Parts parts{
        *m_store, *m_controllerParts, *m_ui,           *m_window,       *m_navigator,
        *m_tray,  *m_hotKeys,         *m_windowEvents, *m_connectivity, *m_linkManager,
        proxy(),  clashMessage(),     clashCore(),     debouncer(),     render()};
    parts.link = &clashService();
    parts.appearance = m_appearance.get();
    parts.panel = &apiService();
    parts.themeBinder = m_themeBinder.get();
    parts.initPanel = [] { return InitService::initApp(&configService()); };
    parts.listenForLinks = [&links, ownLink = std::move(ownLink)] { links.listen(ownLink); };
    parts.applyLocaleAndTheme = [this](const AppSettingProps &, const ThemeProps &) {
        applyLocaleAndTheme();
    };
    m_application = std::make_unique<Application>(std::move(parts));
    m_chat = std::make_unique<ChatRuntime>();
    // What the chat pages keep belongs to the customer who signed in.
    ApiService *api = &apiService();
    ChatRuntime *chat = m_chat.get();
    connect(api, &ApiService::tokenChanged, chat, [api, chat] {
        if (!api->token())
            chat->dropProfiles();
    });
    m_screens =
        makeScreenContext(*m_store, *m_controllerParts, *m_controller, *m_application, *m_ui,
                          *m_pages, *m_navigator, m_hotKeys.get(), *m_clock, *m_chat);
    // Every screen, before "/" is first built.
    m_ui->setProfilesOpener(registerRoutes(m_screens));
}

AppSession::~AppSession() {
    m_application.reset();
    m_controller.reset();
    m_controllerParts.reset();
    system().setWindowHooks({}, {});
    // The view mode was read from this session's store, which goes with it.
    ProcessWide<ViewModeSource>::get().follow({});
}

void AppSession::start() {
    AppStore *store = m_store.get();
    setMainWindow(m_window.get());
    ProcessWide<ViewModeSource>::get().follow([store] { return store->appState().viewMode(); });

    Window *window = m_window.get();
    system().setWindowHooks([window] { window->hide(); },
                            [window] {
                                window->closeForExit();
                                QCoreApplication::exit(0);
                            });
    if (Windows *w = windows())
        w->setOwnEngineStopper([]() -> QCoro::Task<void> {
            QCoro::Task<bool> stopping = clashService().shutdown();
            co_await stopping;
        });
    AppOps *appOps = &m_controllerParts->appOps();
    connect(&commonPrint(), &CommonPrint::logged, appOps,
            [appOps](const QString &text) { appOps->addLog(Log(LogLevel::info, text)); });

    const auto cells = std::make_shared<EngineProxyCells>();
    store->derived().proxyState().subscribe(this,
                                            [cells](const ProxyState &state) {
                                                cells->engineRunning = state.isStart;
                                                cells->mixedPort = state.port;
                                            },
                                            {.fireImmediately = true});
    HttpOverrides::install([cells] {
        return ProxyRuleState{cells->engineRunning, cells->mixedPort};
    });
    m_engineParams->installUserAgent(request());
    request().setUpdateSource([]() -> QCoro::Task<std::optional<Json>> {
        QCoro::Task<AppUpdate> fetching = apiService().fetchAppUpdate();
        const AppUpdate update = co_await fetching;
        co_return toJson(update);
    });

    // The window is not shown yet: its texts change now, not in a second
    // paint right after its first frame.
    QCoreApplication::sendPostedEvents(qApp, QEvent::LanguageChange);

    // The end of the session is answered only once the exit steps ended.
    m_windowEvents->setSessionEndHold([exit = m_exit.get()] { exit->runAndWait(); });
    m_windowEvents->install();
    // A second launch brings the window forward, from the tray too.
    ShellUi *ui = m_ui.get();
    connect(&m_links, &AppLinkServer::anotherLaunch, this, [ui] { ui->showWindow(); });
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { m_application->stop(); });

    installBenchHooks();
    m_application->start();
}

void AppSession::leaveOnSignal(int signalNumber) {
    commonPrint().log(QStringLiteral("leaving on signal %1").arg(signalNumber));
    spawnLogged(m_exit->run(), QStringLiteral("leaving on a signal"));
}

void AppSession::applyLocaleAndTheme() {
    const Config &config = m_store->config();
    m_themeBinder->setThemeProps(config.themeProps);
    const LocaleId applied = applyToolkitLocale(StartupLoader::localeFor(config));
    theme().setTextTheme(TextTheme::standard(applied.textForm()));
    // One change for every open window, whatever the toolkit sent already.
    QCoreApplication::postEvent(qApp, new QEvent(QEvent::LanguageChange));
}

void AppSession::installBenchHooks() {
    const QString marks = qEnvironmentVariable("TIDEWELL_BENCH_MARKS");
    bool hideSet = false;
    const int hideAfter = qEnvironmentVariableIntValue("TIDEWELL_BENCH_HIDE_AFTER_MS", &hideSet);
    if (marks.isEmpty() && !(hideSet && hideAfter >= 0))
        return;
    watchFirstFrame(marks, hideSet && hideAfter >= 0 ? hideAfter : -1, m_ui.get(), m_window.get(),
                    m_application.get());
}

} // namespace tw
