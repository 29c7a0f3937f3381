/*
 * Turns a route name and an argument into a page and opens it on a navigator. A fixed table says
 * which names exist and what argument each takes, while registerPage() adds the factories that
 * make the real screens. push() and resetTo() both go through open(), which has build() check the
 * request and make the page, then wraps the page in a navigator route and waits for that route's
 * result. Properties set on each built page let the static queries tell later which route it
 * shows. Factories have to be registered before a route is opened, or the placeholder appears.
 */
#include "shell/app_routes.h"

#include "base/process_wide.h"
#include "log/common_print.h"
#include "models/route_names.h"
#include "shell/placeholder_page.h"
#include "widgets/base_navigator.h"
#include "widgets/navigator.h"
#include "widgets/page_route.h"

#include <QWidget>

namespace tw {

namespace {

// Dynamic properties that build() sets on a page: the first holds the route's name, the second
// whether a factory made the page.
constexpr char kRouteProperty[] = "tidewellRoute";
constexpr char kScreenProperty[] = "tidewellRouteScreen";

void refuse(const QString &name, const QString &why) {
    commonPrint().log(QStringLiteral("route ") + name + QStringLiteral(" not opened: ") + why);
}

} // namespace

const QList<AppRoutes::Route> &AppRoutes::table() {
    static const QList<Route> all = {
        {routes::kInitial.data(), Argument::none},
        {routes::kHome.data(), Argument::none},
        {routes::kEditor.data(), Argument::none},
        {routes::kLogin.data(), Argument::none},
        {routes::kRegister.data(), Argument::none},
        {routes::kResetPassword.data(), Argument::none},
        {routes::kCustomerService.data(), Argument::none},
        {routes::kTickets.data(), Argument::none},
        {routes::kTicketDetail.data(), Argument::integer},
        {routes::kTrafficDetail.data(), Argument::none},
        {routes::kChangePassword.data(), Argument::none},
    };
    return all;
}

std::optional<AppRoutes::Route> AppRoutes::find(const QString &name) {
    for (const Route &route : table())
        if (name == QLatin1String(route.name))
            return route;
    return std::nullopt;
}

// Goes by the stored type and converts nothing: for an integer route the text "12" or the double
// 12.0 is refused, and a route without an argument refuses even a 0, since only an invalid
// QVariant counts as none.
bool AppRoutes::accepts(const Route &route, const QVariant &argument) {
    switch (route.argument) {
    case Argument::none:
        return !argument.isValid();
    case Argument::integer:
        switch (argument.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            return true;
        default:
            return false;
        }
    }
    return false;
}

bool AppRoutes::registerPage(const QString &name, PageFactory factory) {
    // Keeps the keys of m_factories within the table, so a mistyped name is logged at
    // registration.
    if (!find(name)) {
        commonPrint().log(QStringLiteral("no route ") + name + QStringLiteral(" to register"));
        return false;
    }
    m_factories.insert(name, std::move(factory));
    return true;
}

bool AppRoutes::hasScreen(const QString &name) const {
    // A missing name gives an empty function, and so does a registered empty factory; both count
    // as no screen.
    return bool(m_factories.value(name));
}

QWidget *AppRoutes::build(const QString &name, const QVariant &argument, QWidget *parent) const {
    const std::optional<Route> route = find(name);
    if (!route) {
        refuse(name, QStringLiteral("no such route"));
        return nullptr;
    }
    // Checked before the factory runs, so a factory for an integer route can convert its argument
    // without testing the type.
    if (!accepts(*route, argument)) {
        refuse(name, route->argument == Argument::integer
                         ? QStringLiteral("it needs a whole number")
                         : QStringLiteral("it takes no argument"));
        return nullptr;
    }
    QWidget *page = nullptr;
    const PageFactory factory = m_factories.value(name);
    if (factory)
        page = factory(argument, parent);
    const bool screen = page != nullptr;
    // Reached without a factory and also when the factory returned null; either way the page is
    // marked as not being a screen.
    if (!page)
        page = new PlaceholderPage(name, parent);
    page->setProperty(kRouteProperty, name);
    page->setProperty(kScreenProperty, screen);
    return page;
}

QCoro::Task<std::optional<std::any>> AppRoutes::push(const QWidget *from, QString name,
                                                     QVariant argument) const {
    return open(from, std::move(name), std::move(argument), false);
}

QCoro::Task<std::optional<std::any>> AppRoutes::resetTo(const QWidget *from, QString name,
                                                        QVariant argument) const {
    return open(from, std::move(name), std::move(argument), true);
}

// A coroutine, so the name and argument are taken by value: its frame keeps its own copies while
// it is suspended.
QCoro::Task<std::optional<std::any>> AppRoutes::open(const QWidget *from, QString name,
                                                     QVariant argument, bool reset) const {
    QWidget *page = build(name, argument);
    if (!page)
        co_return std::nullopt;
    Navigator *navigator = navigatorFor(from, page, "a route");
    if (!navigator)
        co_return std::nullopt;
    // Inside this class plain Route means the table entry; tw::Route is the navigator's route.
    std::unique_ptr<tw::Route> route = BaseNavigator::routeFor(navigator, page);
    QCoro::Task<std::optional<std::any>> pending =
        reset ? navigator->resetTo(std::move(route)) : navigator->pushRoute(std::move(route));
    co_return co_await pending;
}

QString AppRoutes::routeOf(const QWidget *page) {
    return page ? page->property(kRouteProperty).toString() : QString();
}

bool AppRoutes::isScreen(const QWidget *page) {
    return page && page->property(kScreenProperty).toBool();
}

bool AppRoutes::holdsScreen(const Navigator &navigator, const QString &name) {
    for (tw::Route *route : navigator.routes()) {
        // Routes that aren't a PageRoute have no page to ask and are passed over. A placeholder
        // for the same name doesn't count either.
        const auto *pageRoute = qobject_cast<const PageRoute *>(route);
        if (pageRoute && routeOf(pageRoute->page()) == name && isScreen(pageRoute->page()))
            return true;
    }
    return false;
}

AppRoutes &appRoutes() {
    return ProcessWide<AppRoutes>::get();
}

} // namespace tw
