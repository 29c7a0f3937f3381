#pragma once

// The rules the derived states compute by, as plain functions of their
// inputs (the states in derived_states.h and state_families.h only choose
// what to watch).

#include "models/clash_runtime.h"
#include "models/common_records.h"
#include "models/config.h"
#include "models/view_state.h"

#include <optional>

namespace tw::rules {

// The groups shown for a routing mode: none for direct; those named exactly
// "GLOBAL" for global; for rule every group that is shown (hidden false, not
// none), is not "GLOBAL" and is neither URLTest nor Fallback. Engine order.
QList<Group> currentGroups(const QList<Group> &groups, Mode mode);
QList<QString> groupNames(const QList<Group> &groups);

// The navigation bar's layout: desktop above 600, mobile up to it.
NavigationItemMode navigationMode(double viewWidth);
QList<NavigationItem> itemsWithMode(const QList<NavigationItem> &items, NavigationItemMode mode);
// The tools list: items offered under "more" that the bar does not show in
// this view mode (desktop items only in the mobile view).
QList<NavigationItem> moreToolsItems(const QList<NavigationItem> &items, ViewMode viewMode);

// Proxy card columns: 2 above 600; up to it ceil(width / 300) held to 2..5,
// then loose -1 (at least 1), tight +1 (at most 6).
int proxiesColumns(double viewWidth, ProxiesLayout layout);
// Profile card columns: floor(width / 350), at least 1.
int profilesColumns(double viewWidth);

// The label of the current profile, else its id, else "".
QString currentProfileName(const std::optional<Profile> &profile);

// Follows a proxy name through nested groups to the member finally used,
// carrying the test URL of the last group passed. Stops at the first group
// met a second time (a choice that names an enclosing group).
ProxyCardState resolveProxyCard(const QString &proxyName, const QList<Group> &groups,
                                const OrderedMap<QString, QString> &selectedMap);

// Whether a member's type is one of the group kinds ("Selector", "URLTest",
// "Fallback", "LoadBalance", "Relay").
bool isGroupTypeName(const QString &type);
// "Selector(Node A)"; "*" in place of an empty final member.
QString groupDescription(const QString &type, const QString &finalMember);

// The configured hot key of an action, else one without key or modifiers.
HotKeyAction hotKeyActionFor(const QList<HotKeyAction> &actions, HotAction action);

// The test URL itself when set and not empty, else the application's.
QString realTestUrl(const std::optional<QString> &testUrl, const QString &appTestUrl);

} // namespace tw::rules
