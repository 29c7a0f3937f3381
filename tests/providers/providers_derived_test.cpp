// The derived states and families: their rules as tables of cases, and how
// little they recompute.
#include "models/navigation_table.h"
#include "providers/current_page_watch.h"
#include "providers/delay_data_source.h"
#include "providers/derived_rules.h"
#include "providers/derived_states.h"
#include "providers/state_families.h"
#include "store_fixture.h"

#include "enum/enum_traits.h"

#include <QMap>

#include <gtest/gtest.h>

using namespace tw;
using namespace tw::test;

namespace {

// Turns the labels into their enum names, so the cases below can spell out plain words and a
// mismatch prints readable text. The order of the items is kept, which makes the comparisons check
// the order too.
QStringList labelsOf(const QList<NavigationItem> &items) {
    QStringList out;
    for (const NavigationItem &item : items)
        out << enumName(item.label);
    return out;
}

// Each group stands for one rule. Proxy, Auto, Backup and Streaming leave hidden at the helper's
// default, so what separates them in rule mode is their type: the selector and the load balancer
// are shown, the URL test and the fallback are not. Unlisted has an unset hidden flag and Hidden a
// true one; both stay out of the rule list. GLOBAL is hidden as well, yet global mode shows it.
// Several tests share these groups, so a change here moves their expected values.
QList<Group> sampleGroups() {
    return {
        group({.name = "GLOBAL", .members = {"Proxy", "Auto", "A"}, .hidden = true}),
        group({.name = "Proxy", .members = {"Auto", "A", "B"}}),
        group({.name = "Auto", .type = GroupType::URLTest, .members = {"A", "B"}, .now = "B"}),
        group({.name = "Backup", .type = GroupType::Fallback, .members = {"A"}}),
        group({.name = "Streaming", .type = GroupType::LoadBalance, .members = {"A"}}),
        group({.name = "Unlisted", .members = {"A"}, .hidden = std::nullopt}),
        group({.name = "Hidden", .members = {"A"}, .hidden = true}),
    };
}

// The updater of the engine settings returns an optional, and a nullopt would leave the state as
// it was. The lambda changes the mode on its own copy and returns that, so the other settings keep
// their values.
void setMode(AppStore &store, Mode mode) {
    store.patchClashConfig().updateState([mode](ClashConfig c) -> std::optional<ClashConfig> {
        c.mode = mode;
        return c;
    });
}

TEST(DerivedStates, GroupsOfTheCurrentMode) {
    auto store = makeStore();
    store->groups().set(sampleGroups());
    struct Case {
        Mode mode;
        QList<QString> names;
    };
    // Direct mode shows nothing. Global mode shows the GLOBAL group alone, in spite of its hidden
    // flag. Rule mode keeps Proxy and Streaming out of the seven, in the order of the group list.
    const Case cases[] = {
        {Mode::direct, {}},
        {Mode::global, {"GLOBAL"}},
        {Mode::rule, {"Proxy", "Streaming"}},
    };
    for (const Case &c : cases) {
        setMode(*store, c.mode);
        // Three states give the group names by different routes: the names state, the names drawn
        // from the current groups, and the selector of the proxies page. They have to agree in
        // each mode, or parts of the interface would show different groups.
        EXPECT_EQ(store->derived().groupNamesState().get().groupNames, c.names) << int(c.mode);
        EXPECT_EQ(rules::groupNames(store->derived().currentGroupsState().get().value), c.names);
        EXPECT_EQ(store->derived().proxiesSelectorState().get().groupNames, c.names);
    }
    // With no group called GLOBAL, global mode gives an empty list. It does not fall back to the
    // groups that do exist.
    store->groups().set({group({.name = "Proxy"})});
    setMode(*store, Mode::global);
    EXPECT_TRUE(store->derived().currentGroupsState().get().value.isEmpty());
}

TEST(DerivedStates, ColumnCounts) {
    struct ProxiesCase {
        double width;
        ProxiesLayout layout;
        int columns;
    };
    // The layout moves the count by one either way at width 600: loose 1, standard 2, tight 3. One
    // step past that bound, at 601, the three layouts all give 2. Width 300 with tight still gives
    // 3, so a narrower mobile view does not lower the count.
    const ProxiesCase proxies[] = {
        {600, ProxiesLayout::loose, 1},    {600, ProxiesLayout::standard, 2},
        {600, ProxiesLayout::tight, 3},    {601, ProxiesLayout::loose, 2},
        {601, ProxiesLayout::standard, 2}, {601, ProxiesLayout::tight, 2},
        {300, ProxiesLayout::tight, 3},
    };
    auto store = makeStore();
    for (const ProxiesCase &c : proxies) {
        store->viewWidth().set(c.width);
        // The style is read, changed and stored whole, because the setting holds one record.
        // Setting a fresh ProxiesStyle instead would reset its other fields.
        ProxiesStyle style = store->proxiesStyleSetting().get();
        style.layout = c.layout;
        store->proxiesStyleSetting().set(style);
        EXPECT_EQ(store->derived().getProxiesColumns().get(), c.columns)
            << c.width << " " << int(c.layout);
    }
    // The counts fit one column for each full 350 of width, with one as the least: 349 / 350 is 0
    // but gives 1, 700 gives 2, 1049 still gives 2, and 1050 gives 3.
    const std::pair<double, int> profiles[] = {{349, 1}, {700, 2}, {1049, 2}, {1050, 3}};
    for (const auto &[width, columns] : profiles) {
        store->viewWidth().set(width);
        EXPECT_EQ(store->derived().profilesSelectorState().get().columns, columns) << width;
    }
}

TEST(DerivedStates, NavigationByWidthAndLogsSetting) {
    struct Case {
        double width;
        bool openLogs;
        QStringList bar;
        QStringList tools;
    };
    // The logs page shows up nowhere while openLogs is off. Once it is on, the width decides its
    // place: at 600 it joins the end of the tools, at 601 it moves into the bar. The other three
    // tools stay where they are at all the widths used here.
    const Case cases[] = {
        {600, false, {"dashboard", "plans", "profile"}, {"requests", "connections", "resources"}},
        {600,
         true,
         {"dashboard", "plans", "profile"},
         {"requests", "connections", "resources", "logs"}},
        {601,
         true,
         {"dashboard", "logs", "plans", "profile"},
         {"requests", "connections", "resources"}},
        {900, false, {"dashboard", "plans", "profile"}, {"requests", "connections", "resources"}},
    };
    auto store = makeStore();
    for (const Case &c : cases) {
        store->viewWidth().set(c.width);
        store->appSetting().updateState([&](AppSettingProps p) {
            p.openLogs = c.openLogs;
            return p;
        });
        EXPECT_EQ(labelsOf(store->derived().currentNavigationsState().get().value), c.bar)
            << c.width << c.openLogs;
        EXPECT_EQ(labelsOf(store->derived().moreToolsSelectorState().get().navigationItems),
                  c.tools)
            << c.width << c.openLogs;
        // The home state carries the same list as the navigation state, so the bar drawn from
        // either one is the same.
        EXPECT_EQ(store->derived().homeState().get().navigationItems,
                  store->derived().currentNavigationsState().get().value);
    }
    // The bar and the tools are picked out of this table without reordering. Logs stands before
    // plans here, which is why the wide bar reads dashboard, logs, plans, profile. Moving a row in
    // the table changes the expected lists above.
    EXPECT_EQ(labelsOf(navigationTable()),
              (QStringList{"dashboard", "profiles", "requests", "connections", "resources", "logs",
                           "plans", "profile"}));
}

TEST(DerivedStates, HomeAndToolsFollowTheViewModeAsTheWidthCrossesItsBounds) {
    auto store = makeStore({}, 900);
    QList<ViewMode> told;
    // Subscribing alone tells nothing. The first entry, desktop, comes from the change of page
    // label below, because the home state holds the label as well as the view mode.
    auto sub = store->derived().homeState().subscribe(
        [&](const HomeState &home) { told << home.viewMode; });
    // This state needs both the tools page and the mobile view. At width 900 the page alone leaves
    // it false; it turns true once the width has come down to 600.
    auto &mobileTools = store->derived().isMobileToolsPage();
    store->currentPageLabel().set(PageLabel::tools);
    EXPECT_FALSE(mobileTools.get());
    // Five widths but two crossings: 850 is still desktop, 840 is the first laptop width, 700
    // stays laptop, 600 is the first mobile width, and 500 stays mobile. A width that leaves the
    // home state equal to the previous one tells nobody.
    for (double width : {850.0, 840.0, 700.0, 600.0, 500.0})
        store->viewWidth().set(width);
    EXPECT_EQ(told, (QList<ViewMode>{ViewMode::desktop, ViewMode::laptop, ViewMode::mobile}));
    EXPECT_TRUE(mobileTools.get());
    EXPECT_EQ(store->derived().homeState().get().pageLabel, PageLabel::tools);
}

TEST(DerivedStates, SelectionsLookAtEveryGroup) {
    Config config;
    config.currentProfileId = QStringLiteral("p");
    // The profile stores a choice for a shown group, for a hidden group and for a name that no
    // group has. The last one tells apart reading the stored choice from resolving it against the
    // groups.
    config.profiles = {
        profile("p", std::nullopt, {{"Proxy", "B"}, {"Hidden", "A"}, {"NoSuchGroup", "A"}})};
    auto store = makeStore(config);
    store->groups().set(sampleGroups());
    const auto &families = store->families();
    struct Case {
        QString group;
        std::optional<QString> stored;
        std::optional<QString> selected;
    };
    // The stored column is what the profile holds; the selected column is that choice resolved
    // against the groups. Auto has no stored choice, so its now value, B, is used. NoSuchGroup has
    // a stored A but resolves to nullopt, as there is no such group. Backup has neither a stored
    // choice nor a now value, and still gives a set optional, because the group itself exists.
    const Case cases[] = {
        {"Proxy", "B", "B"},
        {"Hidden", "A", "A"}, // not shown in rule mode, still resolved
        {"Auto", std::nullopt, "B"},
        {"NoSuchGroup", "A", std::nullopt},
        {"Backup", std::nullopt, ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(families.getProxyName(c.group)->get(), c.stored) << c.group.toStdString();
        EXPECT_EQ(families.getSelectedProxyName(c.group)->get(), c.selected)
            << c.group.toStdString();
    }
}

TEST(DerivedStates, CardStatesFollowNestedGroupsAndDescribeThem) {
    Config config;
    config.currentProfileId = QStringLiteral("p");
    // The choices form one chain, Outer to Inner to Node A, and one circle, LoopA to LoopB and
    // back. The circle checks that following the choices comes to an end.
    config.profiles = {
        profile("p", std::nullopt,
                {{"Outer", "Inner"}, {"Inner", "Node A"}, {"LoopA", "LoopB"}, {"LoopB", "LoopA"}})};
    auto store = makeStore(config);
    store->groups().set({
        group({.name = "Outer", .members = {"Inner", "Node B"}, .testUrl = "http://outer"}),
        group({.name = "Inner", .members = {"Node A"}, .testUrl = "http://inner"}),
        group({.name = "Empty", .members = {}}),
        group({.name = "LoopA", .members = {"LoopB"}}),
        group({.name = "LoopB", .members = {"LoopA"}}),
    });
    const auto &families = store->families();
    struct Case {
        QString name;
        QString type;
        ProxyCardState card;
        QString desc;
    };
    // Outer is followed through Inner to Node A, and the URL is that of Inner, the last group on
    // the way, not that of Outer. Node B is no group, so it stands for itself without a URL. LoopA
    // comes back to its own name. Empty has no choice to follow, and its description shows a star
    // in place of a name.
    const Case cases[] = {
        {"Outer", "Selector", {"Node A", "http://inner"}, "Selector(Node A)"},
        {"Node B", "Shadowsocks", {"Node B", std::nullopt}, "Shadowsocks"},
        {"Empty", "Selector", {"", std::nullopt}, "Selector(*)"},
        {"LoopA", "Selector", {"LoopA", std::nullopt}, "Selector(LoopA)"},
        {"Stray", "Selector", {"Stray", std::nullopt}, "Selector"}, // a group kind, but no group
    };
    for (const Case &c : cases) {
        EXPECT_EQ(families.getProxyCardState(c.name)->get(), c.card) << c.name.toStdString();
        // The description is built from the type and, for a group that exists, the name its card
        // ends at. A type that names a group kind is not enough: Stray has no group behind it and
        // gets the bare type.
        EXPECT_EQ(families.getProxyDesc(Proxy{c.name, c.type, std::nullopt})->get(), c.desc)
            << c.name.toStdString();
    }
}

TEST(DerivedStates, TestUrlsHotKeysPagesAndTheStartButton) {
    auto store = makeStore();
    const auto &families = store->families();
    const QString appUrl = store->config().appSetting.testUrl;
    // A missing URL and a null string both fall back to the URL of the app settings, while a given
    // URL is passed through unchanged.
    EXPECT_EQ(families.getRealTestUrl(std::nullopt)->get(), appUrl);
    EXPECT_EQ(families.getRealTestUrl(QString())->get(), appUrl);
    EXPECT_EQ(families.getRealTestUrl(QStringLiteral("http://x"))->get(), "http://x");

    HotKeyAction configured;
    configured.action = HotAction::mode;
    configured.key = 4;
    configured.modifiers.insert(KeyboardModifier::control);
    store->hotKeyActions().set({configured});
    EXPECT_EQ(families.getHotKeyAction(HotAction::mode)->get(), configured);
    // An action without a configured key still gives a record. It carries the action that was
    // asked for, with no key and no modifiers, so a caller can show or edit it without handling a
    // missing entry.
    const HotKeyAction none = families.getHotKeyAction(HotAction::tun)->get();
    EXPECT_EQ(none.action, HotAction::tun);
    EXPECT_FALSE(none.key.has_value());
    EXPECT_TRUE(none.modifiers.isEmpty());

    // The handle is taken once and read twice. The same member follows the page label, so a holder
    // does not have to ask the family again after a page change.
    auto dashboard = families.isCurrentPage(PageLabel::dashboard);
    EXPECT_TRUE(dashboard->get());
    store->currentPageLabel().set(PageLabel::plans);
    EXPECT_FALSE(dashboard->get());

    EXPECT_EQ(store->derived().startButtonSelectorState().get(),
              (StartButtonSelectorState{false, false}));
    // Both flags turn from false to true once a profile exists and the init state is set.
    store->profiles().setProfile(profile("p"));
    store->init().set(true);
    EXPECT_EQ(store->derived().startButtonSelectorState().get(),
              (StartButtonSelectorState{true, true}));
}

TEST(DerivedStates, ACurrentPageWatchHearsEveryChangeForItsOwnersLife) {
    auto store = makeStore();
    store->currentPageLabel().set(PageLabel::plans);
    // Declared outside the block because the callback writes into it by reference, and it has to
    // outlive the owner that keeps the watch alive.
    QList<bool> heard;
    {
        QObject owner;
        // Nobody else holds the family's member: the watch must.
        watchCurrentPage(store->families(), PageLabel::plans, &owner,
                         [&heard](bool current) { heard << current; });
        store->currentPageLabel().set(PageLabel::dashboard);
        store->currentPageLabel().set(PageLabel::plans);
        // The first true is told when the watch is made, since plans was already the current page.
        // Leaving the page gives false and coming back gives true.
        EXPECT_EQ(heard, (QList<bool>{true, false, true}));
    }
    // The owner is gone: nothing more is told.
    store->currentPageLabel().set(PageLabel::dashboard);
    EXPECT_EQ(heard.size(), 3);
}

TEST(DerivedStates, GroupViewStateWithDefaultsForAGroupTheModeDoesNotShow) {
    auto store = makeStore();
    store->groups().set(sampleGroups());
    auto proxy = store->families().proxyGroupSelectorState(QStringLiteral("Proxy"));
    EXPECT_EQ(proxy->get().groupType, GroupType::Selector);
    // All three members of Proxy are listed, the nested group Auto among them.
    EXPECT_EQ(proxy->get().proxies.size(), 3);
    EXPECT_EQ(proxy->get().columns, 2);
    // The sort counter is part of the view state, so raising it changes the state even though the
    // groups stay the same.
    store->sortNum().add();
    EXPECT_EQ(proxy->get().sortNum, 1);
    auto autoGroup = store->families().proxyGroupSelectorState(QStringLiteral("Auto"));
    // Auto exists but is not shown in rule mode, so it gets the defaults: type Selector although
    // the group is a URL test, and no proxies. The sort counter of 1 and the two columns still
    // come from the store.
    EXPECT_EQ(autoGroup->get(), (ProxyGroupSelectorState{std::nullopt,
                                                         ProxiesSortType::none,
                                                         ProxyCardType::expand,
                                                         1,
                                                         GroupType::Selector,
                                                         {},
                                                         2}));
}

TEST(DerivedStates, CoreTrayAndProxyStates) {
    Config config;
    config.profiles = {profile("id-1", "Home"), profile("id-2")};
    config.networkProps.bypassDomain = {QStringLiteral("corp.example")};
    auto store = makeStore(config);
    struct Case {
        std::optional<QString> current;
        QString name;
    };
    // A profile with a label gives that label, and id-2, which has none, gives its id. An id that
    // no profile has gives the same name as having no current profile.
    const Case cases[] = {{std::nullopt, ""}, {"id-1", "Home"}, {"id-2", "id-2"}, {"gone", ""}};
    for (const Case &c : cases) {
        store->currentProfileId().set(c.current);
        const CoreState core = store->derived().coreState().get();
        EXPECT_EQ(core.currentProfileName, c.name);
        EXPECT_TRUE(core.bypassDomain.isEmpty());
    }
    // Any set run time counts as started, whatever its value; the tray and the proxy state both
    // report it as a flag.
    store->runTime().set(5);
    const TrayState tray = store->derived().trayState().get();
    EXPECT_TRUE(tray.isStart);
    EXPECT_EQ(tray.port, 7890);
    const ProxyState proxy = store->derived().proxyState().get();
    EXPECT_EQ(proxy, (ProxyState{true, true, {QStringLiteral("corp.example")}, 7890}));
    EXPECT_EQ(store->derived().clashConfigState().get().clashConfig,
              store->config().patchClashConfig);
}

TEST(DerivedStates, RecomputeOnlyWhatAChangeReaches) {
    auto store = makeStore();
    DerivedStates &derived = store->derived();
    // The handles are kept to the end of the test, so both states stay subscribed while their
    // recomputations are counted.
    auto proxySub = derived.proxyState().subscribe([](const ProxyState &) {});
    auto traySub = derived.trayState().subscribe([](const TrayState &) {});
    // The run time is set before the counts are taken. Going from unset to 0 already means
    // started, so the later ticks change the number but not that flag.
    store->runTime().set(0);
    const int proxyBefore = derived.proxyState().computeCount();
    const int trayBefore = derived.trayState().computeCount();

    store->networkSetting().updateState([](NetworkProps p) {
        p.routeMode = RouteMode::config;
        return p;
    });
    EXPECT_EQ(derived.proxyState().computeCount(), proxyBefore) << "route mode alone";
    for (int tick = 1; tick <= 5; ++tick)
        store->runTime().set(tick * 1000);
    // The one extra computation comes from the route mode, which the tray state depends on. The
    // five ticks, 1000 to 5000, add none.
    EXPECT_EQ(derived.trayState().computeCount(), trayBefore + 1)
        << "run-time ticks (route mode counted once)";
    EXPECT_EQ(derived.proxyState().computeCount(), proxyBefore);
}

TEST(DerivedStates, ADelayResultRecomputesOnlyItsOwnMember) {
    auto store = makeStore();
    QList<Group> groups = {group({.name = "Proxy", .members = {"A", "B", "C", "D"}})};
    store->groups().set(groups);
    const QString url = store->config().appSetting.testUrl;
    QList<std::shared_ptr<reactive::Computed<std::optional<int>>>> members;
    std::vector<reactive::Subscription> subs;
    QMap<QString, QList<std::optional<int>>> told;
    for (const QString name : {"A", "B", "C", "D"}) {
        members.append(store->families().getDelay(name));
        // The name is captured by copy because the loop variable ends with each round, while the
        // callback runs later. The map is captured by reference and outlives the subscriptions,
        // being declared before the results arrive.
        subs.push_back(members.last()->subscribe(
            [&told, name](const std::optional<int> &v) { told[name] << v; }));
    }
    // Counted after subscribing, so the first computation of each member is not mistaken for one
    // caused by a result.
    QList<int> before;
    for (const auto &m : members)
        before << m->computeCount();

    store->delayDataSource().setDelay(Delay{QStringLiteral("C"), url, 200});
    for (int i = 0; i < members.size(); ++i)
        EXPECT_EQ(members[i]->computeCount(), before[i] + (i == 2 ? 1 : 0)) << i;
    // The measured 200 is stored scaled by 0.3, which gives 60. The map of what was told has a
    // single key, so the subscribers of A, B and D heard nothing.
    EXPECT_EQ(told.value(QStringLiteral("C")), (QList<std::optional<int>>{60}));
    EXPECT_EQ(told.size(), 1);
    EXPECT_EQ(members[2]->get(), 60);

    // A result for another URL reaches no member.
    store->delayDataSource().setDelay(Delay{QStringLiteral("A"), QStringLiteral("http://x"), 200});
    EXPECT_EQ(members[0]->computeCount(), before[0]);
}

TEST(DerivedStates, ADelayFollowsTheCardToTheMemberFinallyUsed) {
    Config config;
    config.currentProfileId = QStringLiteral("p");
    config.profiles = {profile("p", std::nullopt, {{"Proxy", "Auto"}})};
    auto store = makeStore(config);
    store->groups().set({
        group({.name = "Proxy", .members = {"Auto", "A"}}),
        group({.name = "Auto",
               .type = GroupType::URLTest,
               .members = {"A", "B"},
               .now = "B",
               .testUrl = "http://auto"}),
    });
    auto delay = store->families().getDelay(QStringLiteral("Proxy"));
    EXPECT_EQ(delay->get(), std::nullopt);
    store->delayDataSource().setDelay(
        Delay{QStringLiteral("B"), QStringLiteral("http://auto"), 100});
    EXPECT_EQ(delay->get(), 30);
    // Storing the profile under the same id replaces its choices, so the card now ends at A. The
    // handle taken earlier follows along and gives nullopt, as A has no result.
    store->profiles().setProfile(profile("p", std::nullopt, {{"Proxy", "A"}}));
    EXPECT_EQ(delay->get(), std::nullopt);
}

} // namespace
