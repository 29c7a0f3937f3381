/*
 * Turns the run-time and settings slices into a graph of computed states, one lambda for each. A
 * lambda reads its inputs through the Scope: watch depends on the whole value, select only on what
 * its projection returns. Some results feed others: the current id and the profile list give the
 * current profile, which gives the selected map, while the groups and the engine mode give the
 * current groups and then their names. A state must therefore be created before the lambdas that
 * capture it.
 */
#include "providers/derived_states.h"

#include "models/navigation_table.h"
#include "providers/derived_rules.h"
#include "providers/runtime_notifiers.h"
#include "providers/settings_notifiers.h"

namespace tw {

namespace {

using reactive::Scope;

// Reduces the run time to yes or no, so a value going from 1000 to 2000 does not disturb the
// states that select through it; only starting or stopping does.
bool running(const std::optional<std::int64_t> &runTime) {
    return runTime.has_value();
}

// As a projection this hides width changes within one view mode: 700 to 800 crosses neither 600
// nor 840, so the selecting states stay as they are.
ViewMode viewModeOf(const double &width) {
    return viewModeForWidth(width);
}

} // namespace

DerivedStates::DerivedStates(const RuntimeStates &runtime, const SettingsStates &settings) {
    const auto &context = runtime.record->context();
    // The shared pointers are copied into locals because [=] copies locals, whereas naming a
    // member inside a lambda would capture this. Each lambda so keeps its own inputs alive.
    const auto runTime = runtime.runTime;
    const auto viewWidth = runtime.viewWidth;
    const auto groups = runtime.groups;
    const auto network = settings.networkSetting;
    const auto clash = settings.patchClashConfig;
    const auto app = settings.appSetting;
    const auto profiles = settings.profiles;
    const auto currentProfileId = settings.currentProfileId;
    const auto pageLabel = runtime.currentPageLabel;

    m_currentProfile = Derived<std::optional<Profile>>::create(context, [=](Scope &s) {
        const std::optional<QString> id = s.watch(*currentProfileId);
        // Without an id the list is not read at all, and the check is what allows the dereference
        // of id below.
        if (!id)
            return std::optional<Profile>();
        return s.select(*profiles,
                        [id](const QList<Profile> &all) { return getProfile(all, *id); });
    });
    const auto currentProfile = m_currentProfile;

    m_selectedMap = Derived<SelectedMap>::create(context, [=](Scope &s) {
        return s.select(*currentProfile, [](const std::optional<Profile> &profile) {
            // No profile gives an empty map, so the states built on this one need no case of their
            // own for it.
            return profile ? profile->selectedMap : SelectedMap();
        });
    });
    const auto selectedMap = m_selectedMap;

    m_proxyState = Derived<ProxyState>::create(context, [=](Scope &s) {
        // Both fields travel in one value so that a single comparison covers them; a change to
        // another network setting, such as the route mode, does not count.
        const auto proxy = s.select(*network, [](const NetworkProps &n) {
            return VM2<bool, QList<QString>>{n.systemProxy, n.bypassDomain};
        });
        return ProxyState{s.select(*runTime, running), proxy.a, proxy.b,
                          int(s.select(*clash, [](const ClashConfig &c) { return c.mixedPort; }))};
    });

    m_trayState =
        Derived<TrayState>::create(context, [=, brightness = runtime.appBrightness](Scope &s) {
            // Several fields of these two records are needed, so they are watched whole and a
            // change to an unused field also reruns the lambda.
            const ClashConfig &c = s.watch(*clash);
            const AppSettingProps &a = s.watch(*app);
            TrayState t;
            t.mode = c.mode;
            t.port = int(c.mixedPort);
            t.autoLaunch = a.autoLaunch;
            t.systemProxy = s.watch(*network).systemProxy;
            t.tunEnable = c.tun.enable;
            t.isStart = s.select(*runTime, running);
            t.locale = a.locale;
            t.brightness = s.watch(*brightness);
            t.groups = s.watch(*groups);
            t.selectedMap = s.watch(*selectedMap);
            return t;
        });

    m_coreState = Derived<CoreState>::create(context, [=, vpn = settings.vpnSetting](Scope &s) {
        CoreState state;
        state.vpnProps = s.watch(*vpn);
        state.onlyStatisticsProxy = s.watch(*app).onlyStatisticsProxy;
        // The rule receives the optional itself: a profile without a label is named by its id, and
        // no profile gives an empty name.
        state.currentProfileName = rules::currentProfileName(s.watch(*currentProfile));
        return state;
    });

    m_clashConfigState = Derived<ClashConfigState>::create(
        context, [=, overrideDns = settings.overrideDns](Scope &s) {
            return ClashConfigState{s.watch(*overrideDns), s.watch(*clash)};
        });

    m_currentGroupsState = Derived<GroupsState>::create(context, [=](Scope &s) {
        // Only the mode is projected, so a new port does not filter the groups again.
        const Mode mode = s.select(*clash, [](const ClashConfig &c) { return c.mode; });
        return GroupsState{rules::currentGroups(s.watch(*groups), mode)};
    });
    const auto currentGroups = m_currentGroupsState;
    // Shared by the two states below. They compare names only, so a group whose proxies change but
    // whose name stays does not rerun them.
    const auto namesOf = [](const GroupsState &g) { return rules::groupNames(g.value); };

    m_groupNamesState = Derived<GroupNamesState>::create(
        context, [=](Scope &s) { return GroupNamesState{s.select(*currentGroups, namesOf)}; });

    m_proxiesSelectorState = Derived<ProxiesSelectorState>::create(context, [=](Scope &s) {
        return ProxiesSelectorState{s.select(*currentGroups, namesOf),
                                    s.select(*currentProfile, [](const std::optional<Profile> &p) {
                                        // Empty in two cases: there is no current profile, or it
                                        // has no group name recorded.
                                        return p ? p->currentGroupName : std::optional<QString>();
                                    })};
    });

    m_navigationsState = Derived<NavigationItemsState>::create(context, [=](Scope &s) {
        return NavigationItemsState{navigationTable(s.watch(*app).openLogs)};
    });
    const auto navigations = m_navigationsState;

    m_currentNavigationsState = Derived<NavigationItemsState>::create(context, [=](Scope &s) {
        // The lambda runs at each width change, but an equal list is not announced, so the home
        // state is not rerun through this input.
        const NavigationItemMode mode = rules::navigationMode(s.watch(*viewWidth));
        return NavigationItemsState{rules::itemsWithMode(s.watch(*navigations).value, mode)};
    });
    const auto currentNavigations = m_currentNavigationsState;

    m_homeState = Derived<HomeState>::create(context, [=](Scope &s) {
        return HomeState{s.watch(*pageLabel), s.watch(*currentNavigations).value,
                         s.select(*viewWidth, viewModeOf), s.watch(*app).locale};
    });

    m_moreToolsSelectorState = Derived<MoreToolsSelectorState>::create(context, [=](Scope &s) {
        const ViewMode mode = s.select(*viewWidth, viewModeOf);
        // Starts from the full table, because the current navigations are already cut down to the
        // mode of the present width.
        const QList<NavigationItem> tools =
            s.select(*navigations, [](const NavigationItemsState &n) {
                return rules::itemsWithMode(n.value, NavigationItemMode::more);
            });
        return MoreToolsSelectorState{rules::moreToolsItems(tools, mode)};
    });

    m_isMobileToolsPage = Derived<bool>::create(context, [=](Scope &s) {
        // The width is read only when the tools page is current, since && stops at the first
        // false.
        return s.watch(*pageLabel) == PageLabel::tools &&
               s.select(*viewWidth, viewModeOf) == ViewMode::mobile;
    });

    m_proxiesColumns =
        Derived<int>::create(context, [=, style = settings.proxiesStyleSetting](Scope &s) {
            const ProxiesLayout layout =
                s.select(*style, [](const ProxiesStyle &p) { return p.layout; });
            return rules::proxiesColumns(s.watch(*viewWidth), layout);
        });

    m_profilesSelectorState = Derived<ProfilesSelectorState>::create(context, [=](Scope &s) {
        return ProfilesSelectorState{
            s.watch(*profiles), s.watch(*currentProfileId),
            s.select(*viewWidth, [](const double &w) { return rules::profilesColumns(w); })};
    });

    m_startButtonSelectorState =
        Derived<StartButtonSelectorState>::create(context, [=, init = runtime.init](Scope &s) {
            return StartButtonSelectorState{
                s.watch(*init),
                s.select(*profiles, [](const QList<Profile> &p) { return !p.isEmpty(); })};
        });
}

} // namespace tw
