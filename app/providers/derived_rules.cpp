/*
 * Computes what the views show from plain values: filtered groups and navigation items, column
 * counts, the final proxy behind nested groups, and fallbacks for missing settings. The functions
 * keep no state and change none of their inputs, so equal inputs give equal results. List filters
 * keep the input order.
 */
#include "providers/derived_rules.h"

#include "enum/enum_traits.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace tw::rules {

namespace {
const QString kGlobal = QStringLiteral("GLOBAL");
} // namespace

QList<Group> currentGroups(const QList<Group> &groups, Mode mode) {
    QList<Group> shown;
    switch (mode) {
    case Mode::direct:
        break;
    case Mode::global:
        for (const Group &g : groups)
            if (g.name == kGlobal)
                shown.append(g);
        break;
    case Mode::rule:
        for (const Group &g : groups)
            if (g.hidden == false && g.name != kGlobal && g.type != GroupType::URLTest &&
                g.type != GroupType::Fallback)
                shown.append(g);
        break;
    }
    return shown;
}

QList<QString> groupNames(const QList<Group> &groups) {
    QList<QString> names;
    names.reserve(groups.size());
    for (const Group &g : groups)
        names.append(g.name);
    return names;
}

NavigationItemMode navigationMode(double viewWidth) {
    return viewWidth > 600 ? NavigationItemMode::desktop : NavigationItemMode::mobile;
}

QList<NavigationItem> itemsWithMode(const QList<NavigationItem> &items, NavigationItemMode mode) {
    QList<NavigationItem> out;
    for (const NavigationItem &item : items)
        if (item.modes.contains(mode))
            out.append(item);
    return out;
}

// An item offered under both "more" and desktop is listed only in the mobile view; one without
// desktop is listed in every view.
QList<NavigationItem> moreToolsItems(const QList<NavigationItem> &items, ViewMode viewMode) {
    QList<NavigationItem> out;
    for (const NavigationItem &item : items)
        if (item.modes.contains(NavigationItemMode::more) &&
            (!item.modes.contains(NavigationItemMode::desktop) || viewMode == ViewMode::mobile))
            out.append(item);
    return out;
}

int proxiesColumns(double viewWidth, ProxiesLayout layout) {
    if (viewWidth > 600)
        return 2;
    // A width of 450 gives ceil(1.5) = 2, so the layouts loose, standard and tight yield 1, 2 and
    // 3 columns.
    const int base = std::clamp(int(std::ceil(viewWidth / 300)), 2, 5);
    switch (layout) {
    case ProxiesLayout::loose:
        return std::max(base - 1, 1);
    case ProxiesLayout::standard:
        return base;
    case ProxiesLayout::tight:
        return std::min(base + 1, 6);
    }
    return base;
}

int profilesColumns(double viewWidth) {
    // A width of 1000 gives 2 columns; 300 gives 0, raised to 1 so that there is a column to fill.
    return std::max(int(std::floor(viewWidth / 350)), 1);
}

QString currentProfileName(const std::optional<Profile> &profile) {
    // A label that is set but empty is returned as it is; only a missing one falls back to the id.
    return profile ? profile->label.value_or(profile->id) : QString();
}

ProxyCardState resolveProxyCard(const QString &proxyName, const QList<Group> &groups,
                                const OrderedMap<QString, QString> &selectedMap) {
    ProxyCardState state{proxyName, std::nullopt};
    QSet<QString> passed;
    // If A selects B and B selects Node, the result is Node with B's test URL. If B selects A
    // instead, the loop ends at A, still with B's URL. A name that is no group comes back
    // unchanged without a URL, and a group without a selection ends the loop with an empty name.
    while (!state.proxyName.isEmpty()) {
        const std::optional<Group> group = getGroup(groups, state.proxyName);
        if (!group || passed.contains(group->name))
            break;
        passed.insert(group->name);
        state = ProxyCardState{group->getCurrentSelectedName(selectedMap.value(group->name)),
                               group->testUrl};
    }
    return state;
}

bool isGroupTypeName(const QString &type) {
    // Reads the names from the enum table, so a kind added there is recognised here too. The match
    // is exact, including case.
    for (const auto &entry : enumEntries<GroupType>())
        if (type == QLatin1String(entry.name))
            return true;
    return false;
}

QString groupDescription(const QString &type, const QString &finalMember) {
    return type + u'(' + (finalMember.isEmpty() ? QStringLiteral("*") : finalMember) + u')';
}

HotKeyAction hotKeyActionFor(const QList<HotKeyAction> &actions, HotAction action) {
    // The first match wins if an action is configured twice.
    for (const HotKeyAction &a : actions)
        if (a.action == action)
            return a;
    HotKeyAction none;
    // The result still names the requested action, so the caller can tell which one it belongs to.
    none.action = action;
    return none;
}

QString realTestUrl(const std::optional<QString> &testUrl, const QString &appTestUrl) {
    return testUrl && !testUrl->isEmpty() ? *testUrl : appTestUrl;
}

} // namespace tw::rules
