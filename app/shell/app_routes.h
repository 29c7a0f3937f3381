#pragma once

// The app's named routes on the kit's navigator: the table of their names
// (models/route_names.h) and the argument each takes, the page each builds
// and the ways to open one. "/" (the sign-in page) is the first one shown.
// The application's route registry (application/route_registry.h) gives
// each its screen; a route whose screen is not built yet shows
// PlaceholderPage. An unknown route, or a route given an argument it does
// not take, opens nothing and is logged. Screens open routes through their
// context (ScreenContext::routes), which comes here.
//
//     appRoutes().registerPage(routes::kTicketDetail, [](const QVariant &id, QWidget *parent) {
//         return new TicketDetailPage(id.toLongLong(), parent);
//     });
//     auto pushing = appRoutes().push(button, routes::kTicketDetail, ticket.id);
//     co_await pushing;
//     auto resetting = appRoutes().resetTo(this, routes::kHome); // nothing to go back to
//     co_await resetting;

#include <QCoro/QCoroTask>

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <any>
#include <functional>
#include <optional>

class QWidget;

namespace tw {

class Navigator;

class AppRoutes {
public:
    enum class Argument { none, integer };

    struct Route {
        const char *name;
        Argument argument;
    };

    // Builds a route's page under `parent` from the route's argument.
    using PageFactory = std::function<QWidget *(const QVariant &argument, QWidget *parent)>;

    // The routes in table order.
    static const QList<Route> &table();
    static std::optional<Route> find(const QString &name);
    // Whether `argument` suits the route (none for a route without one, a
    // whole number for an integer).
    static bool accepts(const Route &route, const QVariant &argument);

    // Gives the route its screen (replacing an earlier one); false for an
    // unknown route.
    bool registerPage(const QString &name, PageFactory factory);
    bool hasScreen(const QString &name) const;

    // The route's page (its screen, or the placeholder), marked with the
    // route's name; null (logged) for an unknown route or a wrong argument.
    QWidget *build(const QString &name, const QVariant &argument = {},
                   QWidget *parent = nullptr) const;
    // Opens the route on the nearest navigator of `from` and completes with
    // the value it closes with; none when it could not be opened.
    [[nodiscard]] QCoro::Task<std::optional<std::any>> push(const QWidget *from, QString name,
                                                            QVariant argument = {}) const;

    // Opens the route on the nearest navigator of `from` and then removes
    // every other route there (after sign-in and payment the home page is all
    // that is left); completes like push().
    [[nodiscard]] QCoro::Task<std::optional<std::any>> resetTo(const QWidget *from, QString name,
                                                               QVariant argument = {}) const;

    // The route a page was built for ("" for other widgets), and whether it
    // shows its real screen.
    static QString routeOf(const QWidget *page);
    static bool isScreen(const QWidget *page);
    // Whether the navigator holds a route's real screen.
    static bool holdsScreen(const Navigator &navigator, const QString &name);

private:
    [[nodiscard]] QCoro::Task<std::optional<std::any>> open(const QWidget *from, QString name,
                                                            QVariant argument, bool reset) const;

    QHash<QString, PageFactory> m_factories;
};

// The app's one table, made by the application's root.
AppRoutes &appRoutes();

} // namespace tw
