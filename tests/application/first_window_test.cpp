// The first window against the controller's start-up: the window shows
// before the start-up runs; nothing but the window comes before its first
// frame (the window icon, the connectivity watch, the hot keys and the
// app-link server come after it); and what a user can reach before the
// start-up completes does no harm: every enabled control of the first page
// is clicked, and the tray and hot-key actions that need the engine are held
// until the Init state is set. The real controller runs against the engine
// stand-in; the frame and the start-up are released by the test.
#include "controller_fixture.h"
#include "process_wide_environment.h"

#include "application/application.h"
#include "clash/clash_message.h"
#include "l10n/message_lookup.h"
#include "manager/hot_key_manager.h"
#include "manager/tray_manager.h"
#include "platform/hot_keys.h"
#include "providers/app_store.h"
#include "shell/app_links.h"
#include "shell/app_routes.h"
#include "shell/connectivity.h"
#include "shell/hot_keys.h"
#include "shell/tray.h"
#include "shell/window.h"
#include "shell/window_system_events.h"
#include "system/proxy_plugin.h"
#include "ui_support/render.h"
#include "widgets/navigator.h"
#include "widgets/theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QUuid>

#include <qcoro/qcorosignal.h>

#include <gtest/gtest.h>

#include <mutex>

namespace tw {
namespace {

// Takes one real Application through its start-up in steps and checks after each step what has and
// has not happened. Two Gate objects stand in for the first frame and the controller's
// initialisation, so the order follows from the test's open() calls and not from timing. The tray,
// the hot-key backend and the system proxy are stubs that touch nothing on the desktop. Between
// the two gates the test clicks and sends actions, then looks at the requests recorded by the
// harness; after the second gate it repeats one held action to show that it now works.
const auto *const kFirstWindowTestEnvironment = ::testing::AddGlobalTestEnvironment(
    new test::ProcessWideEnvironment<l10n::MessageLookup, AppRoutes, Theme>);

// Holds a step until the test opens it.
class Gate : public QObject {
    Q_OBJECT
public:
    // Counts the arrival before looking at the flag, so a test can see that a step was reached
    // even while it is held. On an open gate the coroutine runs through without suspending.
    QCoro::Task<void> pass() {
        ++entered;
        if (!m_open)
            co_await qCoro(this, &Gate::opened);
    }
    // The flag is set before the signal: a pass() that comes after the emission would otherwise
    // wait for a signal that has already gone. Nothing closes the gate again.
    void open() {
        m_open = true;
        emit opened();
    }
    int entered = 0;

signals:
    void opened();

private:
    bool m_open = false;
};

class NoTrayHost : public TrayIconHost {
public:
    bool isSystemTrayAvailable() const override { return true; }
    void setIcon(const QIcon &) override {}
    void setToolTip(const QString &) override {}
    void setContextMenu(QMenu *) override {}
    void setVisible(bool) override {}
};

class CountingHotKeyBackend : public platform::HotKeyBackend {
public:
    // Keeps references only, so the counter and the mutex must outlive the backend. The test
    // declares both before the HotKeys object that owns it.
    explicit CountingHotKeyBackend(int &registrations, std::mutex &mutex)
        : m_registrations(registrations)
        , m_mutex(mutex) {}
    std::string unsupportedReason() const override { return {}; }
    void setHandler(platform::HotKeyHandler) override {}
    // Counts calls, not keys: one call with ten requests adds 1. The lock lets the test read the
    // count whichever thread makes the call. The empty result reports no refusals.
    std::vector<platform::HotKeyRefusal>
    replaceAll(const std::vector<platform::HotKeyRequest> &) override {
        std::lock_guard lock(m_mutex);
        ++m_registrations;
        return {};
    }

private:
    int &m_registrations;
    std::mutex &m_mutex;
};

class SilentProxyPlatform : public ProxyPlatform {
public:
    QCoro::Task<std::optional<bool>> startProxy(int, QStringList) override { co_return true; }
    QCoro::Task<std::optional<bool>> stopProxy() override { co_return true; }
    QCoro::Task<std::optional<ProxyInForce>> current() override { co_return ProxyInForce{}; }
    QCoro::Task<std::optional<SavedProxy>> save() override { co_return SavedProxy{}; }
    QCoro::Task<void> restore(SavedProxy) override { co_return; }
    QString name() const override { return QStringLiteral("silent"); }
};

// Returns the first manager whose meta-object matches T, or null when there is none, so callers
// have to check the result before using it.
template <class T> T *managerOf(const Application &app) {
    for (QObject *manager : app.managers())
        if (auto *found = qobject_cast<T *>(manager))
            return found;
    return nullptr;
}

TEST(FirstWindowTest, ShowsBeforeTheStartUpAndHoldsWhatNeedsIt) {
    theme().install();
    test::ControllerHarness h;
    h.addCurrentProfile(test::smallProfile());

    WindowProps props;
    props.width = 900;
    props.height = 600;
    Window window(props);
    auto *navigator = new Navigator;
    window.setContent(navigator);
    Tray tray(std::make_unique<NoTrayHost>());
    int registrations = 0;
    std::mutex registrationsMutex;
    HotKeys hotKeys(std::make_unique<CountingHotKeyBackend>(registrations, registrationsMutex));
    WindowSystemEvents windowEvents;
    Connectivity connectivity;
    // The random suffix, 32 hex digits, gives each run its own server name, so that two runs at
    // once do not compete for the same one.
    AppLinkServer linkServer(QStringLiteral("tw-first-window-") +
                             QUuid::createUuid().toString(QUuid::Id128));
    LinkManager links(linkServer);
    ProxyPlugin proxy(std::make_unique<SilentProxyPlatform>());
    ClashMessage messages;
    WidgetFrameGate frames;
    Render render(frames, h.debouncer());

    Gate frame;
    Gate startup;
    int listens = 0;
    Application::Parts parts{h.store(), h.parts(), h.ui,         window,        *navigator,
                             tray,      hotKeys,   windowEvents, connectivity,  links,
                             proxy,     messages,  h.core(),     h.debouncer(), render};
    parts.nextFrame = [&frame] { return frame.pass(); };
    StartUp *startUp = &h.startUp();
    // The captures live in the lambda object and not in the coroutine's frame, so that object has
    // to stay alive until the returned task ends. init() is not called before the gate opens,
    // while startup.entered already rises when this is called.
    parts.initController = [&startup, startUp]() -> QCoro::Task<void> {
        QCoro::Task<void> held = startup.pass();
        co_await held;
        QCoro::Task<void> init = startUp->init();
        co_await init;
    };
    parts.listenForLinks = [&listens] { ++listens; };
    Application app(std::move(parts));
    // Empty until the signal arrives, then the outcome; this keeps "still running" apart from
    // "failed".
    std::optional<bool> finished;
    QObject::connect(&app, &Application::startupFinished,
                     [&finished](bool succeeded) { finished = succeeded; });

    app.start();
    // Checked before any settling: start() itself must have shown the window and reached the frame
    // gate.
    EXPECT_TRUE(window.isVisible()) << "the window shows at once";
    EXPECT_EQ(frame.entered, 1);
    // Lets queued work run first; without this the checks below could pass merely because the work
    // had not had its turn.
    h.settle();
    EXPECT_EQ(startup.entered, 0) << "the start-up waits for the first frame";
    EXPECT_FALSE(connectivity.running());
    EXPECT_EQ(listens, 0);
    EXPECT_TRUE(window.windowIcon().isNull()) << "no icon in every size before the frame";
    {
        std::lock_guard lock(registrationsMutex);
        EXPECT_EQ(registrations, 0) << "no hot key before the first frame";
    }

    frame.open();
    // The lock is taken anew for each look at the count, so the backend can get hold of it between
    // two looks.
    EXPECT_TRUE(h.waitFor([&] {
        std::lock_guard lock(registrationsMutex);
        return registrations == 1;
    })) << "the stored hot keys are registered after the first frame";
    EXPECT_TRUE(connectivity.running());
    EXPECT_TRUE(h.waitFor([&] { return h.store().localIp().get().has_value(); }))
        << "the local address is looked up when the watch starts, not only on a change";
    EXPECT_EQ(listens, 1);
    EXPECT_FALSE(window.windowIcon().isNull());
    EXPECT_EQ(startup.entered, 1);
    // The clicks below mean something only while the start-up is still held, so the test stops
    // here if it is not.
    ASSERT_FALSE(h.store().init().get());
    // Drops what was requested so far, so that the list read below holds only what the clicks and
    // actions caused.
    h.forgetEngineRequests();

    // A user clicking everything the first page offers, before the start-up
    // has completed.
    QStringList clicked;
    for (QAbstractButton *button : window.findChildren<QAbstractButton *>()) {
        // Looked at when the button's turn comes, not beforehand, because an earlier click may
        // have hidden or disabled it.
        if (!button->isVisible() || !button->isEnabled())
            continue;
        clicked << button->accessibleName();
        button->click();
        // Lets the effects of this click take place before the next button is examined.
        QApplication::processEvents();
    }
    // Without this, a page with no usable button would pass the test with nothing clicked.
    EXPECT_FALSE(clicked.isEmpty());

    // The tray and the hot keys, before the start-up: only showing acts.
    auto *trayManager = managerOf<TrayManager>(app);
    auto *hotKeyManager = managerOf<HotKeyManager>(app);
    ASSERT_TRUE(trayManager && hotKeyManager);
    for (TrayAction action : {TrayAction::toggleStart, TrayAction::modeGlobal,
                              TrayAction::toggleTun, TrayAction::toggleSystemProxy})
        trayManager->handle(action);
    for (HotAction action : {HotAction::start, HotAction::mode, HotAction::proxy, HotAction::tun})
        hotKeyManager->handle(action);
    // The clicks may have logged window events of their own; only the two calls below should be
    // compared.
    h.ui.events.clear();
    h.ui.windowVisible = true; // whatever the close button did to it
    // With the window marked visible, this action hides it, and the tray's show then brings it
    // back: "hideWindow", "showWindow", in that order.
    hotKeyManager->handle(HotAction::view);
    trayManager->handle(TrayAction::show);
    h.settle();
    EXPECT_EQ(h.ui.events, (QStringList{"hideWindow", "showWindow"}))
        << h.ui.events.join(u',').toStdString();
    const QStringList sent = h.engineMethods();
    for (const char *acting : {"initClash", "setState", "updateConfig", "startListener",
                               "stopListener", "changeProxy", "startTun", "stopTun"})
        EXPECT_FALSE(sent.contains(QString::fromLatin1(acting)))
            << acting << " reached the engine: " << sent.join(u' ').toStdString();
    EXPECT_FALSE(h.store().runTime().isStart());
    // The modeGlobal action sent above would have left Mode::global here had it not been held.
    EXPECT_EQ(h.store().config().patchClashConfig.mode, Mode::rule);
    EXPECT_FALSE(h.store().init().get());

    startup.open();
    // Waits for either outcome, so a failed start-up is reported by the next check instead of by a
    // timeout.
    ASSERT_TRUE(h.waitFor([&] { return finished.has_value(); }));
    EXPECT_TRUE(*finished) << "the start-up completes after the early clicks";
    EXPECT_TRUE(h.store().init().get());
    EXPECT_TRUE(h.engineMethods().contains("updateConfig"));

    // Now the held actions act.
    trayManager->handle(TrayAction::modeGlobal);
    h.settle();
    // The same action that was ignored before now changes the mode, which shows that the Init
    // state held it back and not a handler that does nothing.
    EXPECT_EQ(h.store().config().patchClashConfig.mode, Mode::global);
    app.stop();
}

} // namespace
} // namespace tw

#include "first_window_test.moc"
