/*
 * Builds the page rows afresh on each call, using a local helper that fills one item from its
 * arguments. The flag changes only the modes of the logs row, so the list has the same length and
 * positions either way. A row with an empty mode list stays in the table but names no place where
 * it is offered.
 */
#include "models/navigation_table.h"

namespace tw {

QList<NavigationItem> navigationTable(bool openLogs) {
    using M = NavigationItemMode;
    const auto item = [](const char *icon, PageLabel label, std::optional<QString> description,
                         bool keep, QList<NavigationItemMode> modes) {
        NavigationItem i;
        i.icon = QString::fromLatin1(icon);
        i.label = label;
        i.description = std::move(description);
        i.keep = keep;
        i.modes = std::move(modes);
        return i;
    };
    // Order matters here, since the list is returned as written. Resources is the one row with
    // keep set to false.
    return {
        item("dashboard", PageLabel::dashboard, std::nullopt, true, {M::mobile, M::desktop}),
        item("folder", PageLabel::profiles, std::nullopt, true, {}),
        item("view_timeline", PageLabel::requests, QStringLiteral("requestsDesc"), true, {M::more}),
        item("ballot", PageLabel::connections, QStringLiteral("connectionsDesc"), true, {M::more}),
        item("storage", PageLabel::resources, QStringLiteral("resourcesDesc"), false, {M::more}),
        item("adb", PageLabel::logs, QStringLiteral("logsDesc"), true,
             openLogs ? QList<M>{M::desktop, M::more} : QList<M>{}),
        item("card_membership", PageLabel::plans, QStringLiteral("plansDesc"), true,
             {M::desktop, M::mobile}),
        item("person", PageLabel::profile, QStringLiteral("我的"), true, {M::desktop, M::mobile}),
    };
}

} // namespace tw
