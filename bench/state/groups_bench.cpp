/*
 * Times the assignment of a proxy group list to the app's store while derived states and per-proxy
 * family members are subscribed to. Two lists are built once up front; then each run makes a fresh
 * store, subscribes, assigns the first list over the empty one and swaps the two lists three
 * times. The subscriptions have to be in place before the first assignment, or the timed calls
 * would run without watchers. The run ends with a check of the group names.
 */
#include "groups_bench.h"

#include "models/clash_runtime.h"
#include "providers/app_store.h"
#include "providers/derived_states.h"
#include "providers/state_families.h"

#include <QElapsedTimer>

#include <cstdio>
#include <vector>

namespace tw::bench {

namespace {

// GLOBAL, a selector and an automatic group over the same proxies; `variant`
// changes which member the automatic group uses.
QList<Group> groupList(const QList<Proxy> &proxies, int variant) {
    Group proxy;
    proxy.name = QStringLiteral("Proxy");
    proxy.hidden = false;
    proxy.all = {Proxy{QStringLiteral("Auto"), QStringLiteral("URLTest"), std::nullopt}};
    proxy.all += proxies;
    Group automatic;
    automatic.name = QStringLiteral("Auto");
    automatic.type = GroupType::URLTest;
    automatic.hidden = false;
    automatic.all = proxies;
    // The list must not be empty, since the index is taken modulo its size. With 200 proxies
    // variant 1 gives "node 1" and variant 2 "node 2"; with a single proxy both give "node 0" and
    // the two lists would no longer differ.
    automatic.now = proxies[variant % proxies.size()].name;
    automatic.testUrl = QStringLiteral("http://auto.test/204");
    Group global;
    global.name = QStringLiteral("GLOBAL");
    global.hidden = true;
    global.all = {Proxy{QStringLiteral("Proxy"), QStringLiteral("Selector"), std::nullopt},
                  Proxy{QStringLiteral("Auto"), QStringLiteral("URLTest"), std::nullopt}};
    global.all += proxies;
    return {global, proxy, automatic};
}

// The callback is empty because being subscribed is what counts. The handle goes into `subs` so
// that it lives until the end of the run.
template <class T> void watch(std::vector<reactive::Subscription> &subs, reactive::Readable<T> &s) {
    subs.push_back(s.subscribe([](const T &) {}));
}

} // namespace

GroupFigures measureGroups(int count, int runs) {
    GroupFigures figures;
    QList<Proxy> proxies;
    for (int i = 0; i < count; ++i)
        proxies.append(
            Proxy{QStringLiteral("node %1").arg(i), QStringLiteral("Shadowsocks"), std::nullopt});
    // Built before any timer starts, so the cost of making the lists stays out of the figures.
    const QList<Group> lists[] = {groupList(proxies, 1), groupList(proxies, 2)};

    for (int run = 0; run < runs; ++run) {
        Config config;
        Profile profile;
        profile.id = QStringLiteral("p");
        profile.selectedMap.insert(QStringLiteral("Proxy"), QStringLiteral("Auto"));
        config.profiles = {profile};
        config.currentProfileId = profile.id;
        // A new store for each run makes the first assignment one over an empty list again. It is
        // declared before `subs` and `held`, so it is destroyed after them.
        AppStore store(config, AppState::initial(1200, 10));

        std::vector<reactive::Subscription> subs;
        DerivedStates &d = store.derived();
        watch(subs, d.proxyState());
        watch(subs, d.trayState());
        watch(subs, d.coreState());
        watch(subs, d.clashConfigState());
        watch(subs, d.currentProfile());
        watch(subs, d.selectedMap());
        watch(subs, d.currentGroupsState());
        watch(subs, d.groupNamesState());
        watch(subs, d.proxiesSelectorState());
        watch(subs, d.navigationsState());
        watch(subs, d.currentNavigationsState());
        watch(subs, d.homeState());
        watch(subs, d.moreToolsSelectorState());
        watch(subs, d.isMobileToolsPage());
        watch(subs, d.getProxiesColumns());
        watch(subs, d.profilesSelectorState());
        watch(subs, d.startButtonSelectorState());

        // What a proxies page showing every proxy holds.
        const StateFamilies &families = store.families();
        std::vector<std::shared_ptr<reactive::Node>> held;
        // Takes the shared pointer by value and keeps it in `held`, so the member stays alive
        // through the timed part even if nothing else owns it.
        const auto hold = [&](auto member) {
            watch(subs, *member);
            held.push_back(member);
        };
        for (const QString &group : {QStringLiteral("Proxy"), QStringLiteral("Auto")}) {
            hold(families.proxyGroupSelectorState(group));
            hold(families.getSelectedProxyName(group));
            hold(families.getProxyCardState(group));
            hold(families.getDelay(group));
        }
        // Three members for each proxy, on top of eight for the two groups: 200 proxies give 608
        // held members.
        for (const Proxy &p : proxies) {
            hold(families.getProxyCardState(p.name));
            hold(families.getProxyDesc(p));
            hold(families.getDelay(p.name));
        }

        QElapsedTimer first;
        first.start();
        store.groups().set(lists[0]);
        figures.firstAssign.values.append(msSince(first));
        // Starting at 1 gives lists 1, 0, 1. List 0 was set just before, so each assignment brings
        // a list that differs from the current one.
        for (int again = 1; again <= 3; ++again) {
            QElapsedTimer timer;
            timer.start();
            store.groups().set(lists[again % 2]);
            figures.reassign.values.append(msSince(timer));
        }
        // Runs after the timers. A mismatch ends the whole program with code 1, so no group
        // figures are printed for a state that came out wrong.
        if (d.groupNamesState().get().groupNames != QList<QString>{QStringLiteral("Proxy")}) {
            std::fprintf(stderr, "unexpected groups of the current mode\n");
            std::exit(1);
        }
    }
    return figures;
}

} // namespace tw::bench
