/*
 * Brings the running app up in two stages and takes it down again. start() does the synchronous
 * part: it arms the periodic tasks, makes the managers, subscribes to the settings, puts in the
 * first page and shows the window. afterFirstFrame() is a coroutine that waits for a drawn frame,
 * starts the system hooks and awaits the controller's start-up. Callbacks and resumed coroutines
 * reach the controller through guarded pointers, because either it or this object may be gone by
 * the time they run.
 */
#include "application/application.h"

#include "application/periodic_tasks.h"
#include "common/error_text.h"
#include "controller/address_check.h"
#include "controller/app_ops.h"
#include "controller/app_ui.h"
#include "controller/controller_parts.h"
#include "controller/profile_ops.h"
#include "controller/proxy_selection.h"
#include "controller/start_up.h"
#include "log/common_print.h"
#include "log/spawn_logged.h"
#include "manager/app_state_manager.h"
#include "manager/clash_manager.h"
#include "manager/connectivity_manager.h"
#include "manager/hot_key_manager.h"
#include "manager/message_manager.h"
#include "manager/proxy_manager.h"
#include "manager/tray_manager.h"
#include "manager/window_manager.h"
#include "models/route_names.h"
#include "platform/startup_heap.h"
#include "providers/app_store.h"
#include "providers/derived_states.h"
#include "shell/app_links.h"
#include "shell/app_routes.h"
#include "shell/window.h"
#include "ui_support/render.h"
#include "widgets/navigator.h"
#include "widgets/theme_binder.h"

namespace tw {

namespace {

// The start-up goes on after this even when the window was never drawn.
constexpr std::chrono::milliseconds kFirstFrameLimit{2000};

} // namespace

Application::Application(Parts parts, QObject *parent)
    : QObject(parent)
    , m_parts(std::move(parts)) {
    // The periodic work can fire late, so it checks this guarded pointer on each run. The window
    // below is captured as a plain pointer and has to outlive the tasks.
    QPointer<ControllerParts> owner(&m_parts.controller);
    Window *window = &m_parts.window;
    PeriodicTasks::Work work;
    // An injected nextFrame takes precedence. The fallback passes no time limit here, unlike the
    // wait in afterFirstFrame().
    work.nextFrame =
        m_parts.nextFrame
            ? m_parts.nextFrame
            : std::function<QCoro::Task<void>()>([window] { return nextPaintOf(window); });
    work.updateGroups = [owner] {
        if (owner)
            owner->proxySelection().updateGroupsDebounce();
    };
    // With the controller gone the task simply completes, so whoever awaits it isn't left hanging.
    // Nothing captured is touched after the await.
    work.updateProfiles = [owner]() -> QCoro::Task<void> {
        if (!owner)
            co_return;
        QCoro::Task<void> updating = owner->profileOps().autoUpdateProfiles();
        co_await updating;
    };
    m_tasks = new PeriodicTasks(std::move(work), this);
}

// The managers are also QObject children of this object. Left to ~QObject they would be deleted
// only after m_parts and the other members were destroyed, and not in reverse. Deleting one here
// also takes it off the child list, so it isn't deleted twice.
Application::~Application() {
    // Managers go first, in reverse, while what they watch still exists.
    for (auto it = m_managers.rbegin(); it != m_managers.rend(); ++it)
        delete *it;
    m_managers.clear();
}

void Application::start() {
    // A second call would make a second set of managers and connect the signals twice.
    if (m_started)
        return;
    m_started = true;
    m_tasks->armGroupTask();
    m_tasks->armProfilesTask();
    makeManagers();
    followLocaleAndTheme();

    // "/" is the first page, whatever the stored state.
    QWidget *first = appRoutes().build(routes::kInitial);
    // The "/" route has to be registered before start(). If build() returns null, the window still
    // shows, with the navigator left as it was.
    if (first)
        m_parts.navigator.setInitialPage(first);
    // The caller may already have put the navigator into the window, in which case it is not set
    // again.
    if (m_parts.window.content() != &m_parts.navigator)
        m_parts.window.setContent(&m_parts.navigator);

    AppOps *appOps = &m_parts.controller.appOps();
    connect(&m_parts.window, &Window::contentWidthChanged, appOps, &AppOps::updateViewWidth);
    if (m_parts.themeBinder)
        connect(m_parts.themeBinder, &ThemeBinder::systemColorSchemesChanged, appOps,
                &AppOps::updateSystemColorSchemes);

    // The watch for the first frame is in place before the window shows.
    spawnLogged(afterFirstFrame(), QStringLiteral("the start-up after the first frame"));
    // The window does not wait for the engine: it shows now, and what needs
    // the finished start-up is held until the Init state is set.
    m_parts.render.resume();
    m_parts.window.showAndActivate();
}

void Application::makeManagers() {
    Parts &p = m_parts;
    ControllerParts &c = p.controller;
    m_managers << new WindowManager(p.window, p.windowEvents, p.store, c.appOps(), c.runControl(),
                                    c.saver(), p.render, this);
    m_managers << new TrayManager(p.tray, p.store, p.ui, c.runControl(), c.appOps(), p.render,
                                  p.panel, this);
    // Kept in a member as well as in the list, because startSystemHooks() starts it later; the
    // connectivity manager below is kept for the same reason.
    m_hotKeyManager = new HotKeyManager(p.hotKeys, p.store, c.runControl(), this);
    m_managers << m_hotKeyManager;
    // It follows the proxy state from now on (nothing to undo at first).
    m_managers << new ProxyManager(p.store, p.proxy, this);
    m_managers << new AppStateManager(c.appOps(), c.saver(), p.window, p.render, p.appearance,
                                      this);
    AppUi *ui = &p.ui;
    m_managers << new ClashManager(
        {.currentProfileId = p.store.currentProfileId(),
         .coreState = p.store.derived().coreState(),
         .clashConfigState = p.store.derived().clashConfigState(),
         .requests = p.store.requests(),
         .providers = p.store.providers(),
         .appOps = c.appOps(),
         .proxySelection = c.proxySelection(),
         .profileOps = c.profileOps(),
         .applier = c.applier(),
         .runControl = c.runControl(),
         .messages = p.messages,
         .core = p.core,
         .debouncer = p.debouncer,
         .showNotifier = [ui](const QString &text) { ui->showNotifier(text); },
         .link = p.link},
        this);
    // Connectivity changes can be reported at any time, so the callback checks that the controller
    // is still there. The local address is refreshed at once, while the address check goes through
    // its debounced entry.
    QPointer<ControllerParts> owner(&c);
    m_connectivityManager = new ConnectivityManager(
        p.connectivity,
        [owner] {
            if (!owner)
                return;
            spawnLogged(owner->appOps().updateLocalIp(),
                        QStringLiteral("refreshing the local address"));
            owner->addressCheck().addCheckIpNumDebounce();
        },
        this);
    m_managers << m_connectivityManager;
    m_messageManager = new MessageManager(p.window, this);
    m_managers << m_messageManager;
}

void Application::followLocaleAndTheme() {
    AppStore &store = m_parts.store;
    QPointer<Application> self(this);
    // Both subscriptions end here, so the language and the theme are read from the store and
    // handed over together, whichever of the two changed.
    const auto reapply = [self] {
        if (!self)
            return;
        const Config &config = self->m_parts.store.config();
        if (self->m_parts.applyLocaleAndTheme)
            self->m_parts.applyLocaleAndTheme(config.appSetting, config.themeProps);
    };
    // Only the language of the app settings counts; the theme as a whole.
    store.appSetting().subscribe(
        this, [reapply](const AppSettingProps *previous, const AppSettingProps &next) {
            // A call without a previous value counts as a change. Otherwise, changing another app
            // setting while the locale stays the same applies nothing.
            if (!previous || previous->locale != next.locale)
                reapply();
        });
    store.themeSetting().subscribe(this, [reapply](const ThemeProps &) { reapply(); });
}

// Needs makeManagers() to have run, since both manager pointers are null until then.
void Application::startSystemHooks() {
    m_parts.window.setSystemIcon();
    m_connectivityManager->start();
    m_hotKeyManager->start();
    if (m_parts.listenForLinks)
        m_parts.listenForLinks();
}

// After each point where other code may have run, the guarded pointers are checked before a member
// is used again. If this object is gone, the coroutine ends without a signal. If a step throws,
// the error is logged and startupFinished(false) is still sent, so listeners learn of the end
// either way.
QCoro::Task<void> Application::afterFirstFrame() {
    QPointer<Application> self(this);
    QPointer<ControllerParts> owner(&m_parts.controller);
    bool succeeded = false;
    try {
        // The 2000 ms limit applies only to the built-in wait; an injected nextFrame decides for
        // itself when to complete.
        QCoro::Task<void> frame = m_parts.nextFrame
                                      ? m_parts.nextFrame()
                                      : nextPaintOf(&m_parts.window, kFirstFrameLimit);
        co_await frame;
        if (!self || !owner)
            co_return;
        // Set before the signal, so that a handler asking firstFrameDone() already gets true.
        m_firstFrameDone = true;
        endStartupHeap();
        emit firstFrameShown();
        // Handlers of the signal run inside the emit and may have destroyed either object.
        if (!self || !owner)
            co_return;
        startSystemHooks();
        QCoro::Task<void> init =
            m_parts.initController ? m_parts.initController() : m_parts.controller.startUp().init();
        co_await init;
        // Reached only when the hooks and the start-up both finished without throwing.
        succeeded = true;
    } catch (...) {
        commonPrint().log(QStringLiteral("the start-up failed: ") +
                          describeError(std::current_exception()));
    }
    if (!self)
        co_return;
    if (succeeded && owner) {
        owner->appOps().initLink();
        if (m_parts.initPanel) {
            // This failure has its own handler: it is logged, and the start-up still counts as
            // succeeded.
            try {
                QCoro::Task<void> discovery = m_parts.initPanel();
                co_await discovery;
            } catch (...) {
                commonPrint().log(QStringLiteral("the panel's host discovery failed: ") +
                                  describeError(std::current_exception()));
            }
        }
    }
    if (!self)
        co_return;
    m_startupEnded = true;
    emit startupFinished(succeeded);
}

void Application::endStartupHeap() {
    // A failure here is only logged, and the start-up carries on.
    const platform::Result<> mapped = platform::endStartupHeap();
    if (!mapped)
        commonPrint().log(QStringLiteral("the start-up heap was not mapped ahead: ") +
                          QString::fromStdString(mapped.error()));
}

// Leaves the managers in place; they go in the destructor. It doesn't cancel an afterFirstFrame()
// that is still waiting.
void Application::stop() {
    m_tasks->stop();
    m_parts.links.destroy();
}

} // namespace tw
