/*
 * Fills one ScreenContext with the pointers and callbacks through which pages reach the running
 * app. Most of it is plain pointers to objects made elsewhere, so those objects must outlive every
 * copy of the context. Callbacks that reach the application, the window or the run control hold a
 * QPointer instead and do nothing, or answer at once, when the object is gone. Accessors such as
 * apiService() and preferences() are read while the context is made, so they must already answer
 * by then.
 */
#include "application/screen_context_maker.h"

#include "application/application.h"
#include "application/shell_ui.h"
#include "common/completer.h"
#include "common/page_clock.h"
#include "controller/controller_parts.h"
#include "controller/run_control.h"
#include "log/common_print.h"
#include "log/spawn_logged.h"
#include "manager/message_manager.h"
#include "pages/shop/channel_icon_cache.h"
#include "panel/api_service.h"
#include "panel/config_service.h"
#include "shell/app_routes.h"
#include "shell/web_url.h"
#include "system/app_path.h"
#include "system/preferences.h"
#include "system/request.h"
#include "system/windows.h"
#include "ui_support/picker.h"
#include "widgets/navigator.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>
#include <QTimer>

namespace tw {

namespace {

// Completes at once when the application is gone or `passed` already holds,
// else at its next `signal`.
template <typename Signal>
[[nodiscard]] QCoro::Task<void>
nextSignalUnless(QPointer<Application> app, bool (Application::*passed)() const, Signal signal) {
    // The state is tested before the signal is connected: a signal emitted earlier is not
    // repeated, and the caller would wait for it in vain.
    if (!app || (app.data()->*passed)())
        co_return;
    Completer<bool> done;
    // The lambda owns a copy of the completer and is mutable so that it can complete it. Whatever
    // arguments the signal carries are ignored, and the connection ends with the first emission,
    // so later ones do not complete the same wait again.
    QObject::connect(
        app.data(), signal, app.data(), [done](auto &&...) mutable { done.complete(true); },
        Qt::SingleShotConnection);
    QCoro::Task<bool> waiting = done.future();
    co_await waiting;
}

// A route opened from no page goes to the window's root navigator: a
// sign-in opens "/home" and a sign-out "/" there, also when the page that
// asked is gone by the time its answer came.
ScreenRoutes appRouteActions(Navigator &root) {
    // Guarded, because the lambda that uses it is copied along with the context and may be called
    // after the navigator is destroyed.
    QPointer<Navigator> window(&root);
    ScreenRoutes routes;
    routes.open = [](const QWidget *from, QString route, QVariant argument) {
        return appRoutes().push(from, std::move(route), std::move(argument));
    };
    routes.resetTo = [window](const QWidget *from, const QString &route) {
        // With neither a page nor the window's navigator left there is nothing to reset. A given
        // page takes precedence; the navigator is only the fallback.
        if (!from && !window)
            return;
        const QWidget *on = from ? from : window.data();
        // The reset is a coroutine while this callback returns nothing, so the task is handed to
        // spawnLogged with a label naming the route.
        spawnLogged(ignoringResult(appRoutes().resetTo(on, route)),
                    QStringLiteral("opening ") + route + QStringLiteral(" as the only page"));
        commonPrint().log(QStringLiteral("opened ") + route + QStringLiteral(" as the only page"));
    };
    return routes;
}

// Answers an empty function when there is no Windows object, so a caller must test the result
// before calling it. The object is looked up again at each call rather than captured, and the path
// is passed on as it comes: no quoting is added here.
std::function<void(const QString &)> systemRunElevated() {
    if (!windows())
        return {};
    return [](const QString &quotedPath) {
        Windows *system = windows();
        if (!system)
            return;
        // Windows::runas logs its own outcome.
        spawnLogged(ignoringResult(system->runas(quotedPath, QString())),
                    QStringLiteral("starting a program elevated"));
    };
}

} // namespace

// References are kept as raw pointers or QPointers, never as copies of the objects. `hotKeys` is
// the one argument that arrives as a pointer, and it is stored unchecked, null included.
ScreenContext makeScreenContext(AppStore &store, ControllerParts &parts, AppController &controller,
                                Application &application, ShellUi &ui, PageController &pages,
                                Navigator &root, HotKeys *hotKeys, PageClock &clock,
                                ChatRuntime &chat) {
    ScreenContext context;
    context.store = &store;
    context.controller = &controller;
    context.proxies = &parts.proxySelection();
    context.engine = &parts.engineTools();
    context.api = &apiService();
    context.config = &configService();
    context.preferences = &preferences();
    context.picker = &picker();
    context.clock = &clock;
    // Makes a separate clock for `owner` at each call, apart from the shared one in context.clock.
    context.makeClock = [](QObject *owner) { return new PageClock(owner); };
    context.routes = appRouteActions(root);

    ScreenShell &shell = context.shell;
    QPointer<Application> app(&application);
    // The guarded pointer goes into the coroutine by value, so the coroutine's frame keeps its own
    // copy after this lambda has returned.
    shell.waitForStartup = [app] {
        return nextSignalUnless(app, &Application::startupEnded, &Application::startupFinished);
    };
    shell.waitForFirstFrame = [app] {
        return nextSignalUnless(app, &Application::firstFrameDone, &Application::firstFrameShown);
    };
    shell.checkForUpdate = [] { return request().checkForUpdate(); };
    // The message manager is asked for at each call, as it may not exist. The offset is then
    // dropped, not kept for later.
    shell.setSafeMessageOffset = [app](const QPointF &offset) {
        if (app)
            if (MessageManager *messages = app->messageManager())
                messages->setSafeMessageOffset(offset);
    };
    QPointer<RunControl> run(&parts.runControl());
    shell.updateTray = [run] {
        if (run)
            run->updateTray();
    };
    QPointer<ShellUi> window(&ui);
    shell.offerUpdate = [window](const Json &offer) {
        // After the current frame: the page that found the offer finishes first.
        QTimer::singleShot(0, qApp, [window, offer] {
            // The window is tested when the timer fires, not when it is set, since it may go in
            // between. Passing false means that a failure is only logged and that an offer already
            // closed in this run stays closed.
            if (window)
                spawnLogged(window->checkUpdateResultHandle(offer, false),
                            QStringLiteral("the update offer"));
        });
    };
    shell.homeLoading = [window] { return window && window->homeLoading(); };
    shell.openUrl = [](const QUrl &url, const QString &what) { return openWebUrl(url, what); };
    // Decided once, here: if windows() answers null now, runElevated stays empty in this context
    // and its copies.
    shell.runElevated = systemRunElevated();
    shell.nowSeconds = [] { return QDateTime::currentSecsSinceEpoch(); };
    shell.executableDir = appPath().executableDirPath();
    shell.homeDir = appPath().homeDirPath();
    shell.pages = &pages;
    shell.hotKeys = hotKeys;
    context.chat = &chat;
    // Each call of makeScreenContext makes another cache, while copies of one context share the
    // same cache through this pointer.
    context.channelIcons = new ChannelIconCache(&application);
    return context;
}

} // namespace tw
