#pragma once

// What every screen reaches outside itself, in one record: the app store,
// the controller's three facades, the panel client, the clocks, the routes
// and what the window and the system offer. The application makes one, once,
// and hands the same record to every route page and every tab
// (application/screen_context_maker.h); tests fill the parts their screen
// reaches with their own (the stand-ins' clients, a fake clock, recording
// routes) and leave the rest empty.
//
//     auto *page = new TicketListPage(context, parent);   // a copy is kept
//     spawnLogged(ignoringResult(context.routes.open(this, routes::kTickets, {})),
//                 QStringLiteral("opening the tickets"));
//
// A screen keeps a copy; the objects it points to outlive every screen.

#include "models/qt_json.h"

#include <QPointF>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <any>
#include <functional>
#include <optional>

class QObject;
class QWidget;

namespace tw {

class ApiService;
class AppController;
class AppStore;
class ChannelIconCache;
class ChatRuntime;
class ConfigService;
class EngineTools;
class HotKeys;
class PageClock;
class PageController;
class Picker;
class Preferences;
class ProxySelection;

// How a screen opens another route of the app's route table
// (shell/app_routes.h), by its name (models/route_names.h).
struct ScreenRoutes {
    // Opens `route` with its argument (none for a route that takes none) on
    // the nearest navigator of `from` and completes with the value it closes
    // with; none when it could not be opened. The one way a screen opens a
    // route: a screen that waits for it to close awaits the task, one that
    // does not hands it to spawnLogged.
    std::function<QCoro::Task<std::optional<std::any>>(const QWidget *from, QString route,
                                                       QVariant argument)>
        open;
    // Opens `route` on the nearest navigator of `from` and removes every
    // other page there (after sign-in, sign-out and payment). With no `from`
    // it is the window's root navigator: the answer of a sign-in or a
    // password change may come after its page was left.
    std::function<void(const QWidget *from, const QString &route)> resetTo;
};

// What the window and the system offer the screens.
struct ScreenShell {
    // Completes once the controller's start-up has ended (the engine is up
    // and the profile applied).
    std::function<QCoro::Task<void>()> waitForStartup;
    // Completes once the window's first frame is drawn.
    std::function<QCoro::Task<void>()> waitForFirstFrame;
    // The update manifest's offer ("version", "body", "download_url"), or none.
    std::function<QCoro::Task<std::optional<Json>>()> checkForUpdate;
    // Where the transient messages keep clear of (the home frame's navigation).
    std::function<void(const QPointF &offset)> setSafeMessageOffset;
    // Builds the tray menu again (the signed-in rows follow the panel's token).
    std::function<void()> updateTray;
    // Shows the update dialog for an offer of the update manifest, after the
    // current frame.
    std::function<void(const Json &offer)> offerUpdate;
    // Whether the controller's home loading run is showing now.
    std::function<bool()> homeLoading;
    // Opens a web address in the customer's browser (`what` names it in the
    // log); false when refused.
    std::function<bool(const QUrl &url, const QString &what)> openUrl;
    // Starts a program elevated; none where that does not exist.
    std::function<void(const QString &quotedPath)> runElevated;
    // The wall clock in Unix seconds (expiry and reset-offer tests).
    std::function<qint64()> nowSeconds;
    // The running executable's folder.
    QString executableDir;
    // The engine's home folder (geo-data files).
    QString homeDir;
    // What moves the home frame's page view.
    PageController *pages = nullptr;
    // The global hot keys, paused while the hot-key page records one.
    HotKeys *hotKeys = nullptr;
};

struct ScreenContext {
    AppStore *store = nullptr;
    // The controller's facades: profiles, the apply, run control and pages;
    // proxy choices and delays; the engine's own requests.
    AppController *controller = nullptr;
    ProxySelection *proxies = nullptr;
    EngineTools *engine = nullptr;
    // The panel client and its remote configuration.
    ApiService *api = nullptr;
    ConfigService *config = nullptr;
    // Remembered sign-in data and campus mode's changes.
    Preferences *preferences = nullptr;
    // The file dialogs (open, save, folder).
    Picker *picker = nullptr;

    // The app's clock: it outlives every page, so a wait on it completes even
    // when its page went first, and the step after it finds that out itself.
    PageClock *clock = nullptr;
    // A clock of a page's own, owned by `owner` (its delays end with it).
    std::function<PageClock *(QObject *owner)> makeClock;

    ScreenRoutes routes;
    ScreenShell shell;
    // The chat pages' web engine (loaded at the first chat page).
    ChatRuntime *chat = nullptr;
    // The payment channels' icons, fetched once per address for the app's life.
    ChannelIconCache *channelIcons = nullptr;
};

} // namespace tw
