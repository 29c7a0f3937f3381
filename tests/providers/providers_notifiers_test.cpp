// The run-time and settings states: their operations, what counts as a
// change, and the write-back into the store's records before anyone is told.
#include "l10n/message_lookup.h"
#include "log/common_print.h"
#include "process_wide_environment.h"
#include "providers/delay_data_source.h"
#include "store_fixture.h"

#include "models/log.h"
#include "models/traffic.h"

#include <gtest/gtest.h>

using namespace tw;
using namespace tw::test;

namespace {
// The code under test logs and fans engine events out through the app's
// process-wide objects.
const auto *const kProvidersNotifiersTestEnvironment = ::testing::AddGlobalTestEnvironment(
    new tw::test::ProcessWideEnvironment<tw::l10n::MessageLookup, tw::CommonPrint>);

TEST(StoreNotifiers, StartFromTheGivenRecords) {
    Config config;
    config.overrideDns = true;
    // The width and the version come from the two arguments, 1024 and 10. One package is added so
    // that the check further down can show that the list is not taken over by the store.
    AppState state = AppState::initial(1024, 10);
    state.packages.append(Package{});
    AppStore store(config, state);
    EXPECT_EQ(store.viewWidth().get(), 1024);
    EXPECT_EQ(store.version().get(), 10);
    EXPECT_TRUE(store.overrideDns().get());
    // The store gives its lists their bounds: 1000 logs, 1000 requests and 30 traffic samples.
    EXPECT_EQ(store.logs().get().maxLength(), 1000);
    EXPECT_EQ(store.requests().get().maxLength(), 1000);
    EXPECT_EQ(store.traffics().get().maxLength(), 30);
    EXPECT_TRUE(store.appState().packages.isEmpty());
    EXPECT_EQ(store.config(), config);
}

TEST(StoreNotifiers, ChangesAreWrittenBackBeforeListenersRun) {
    auto store = makeStore();
    QStringList seen;
    // The listener reads the store's record instead of its own argument. Were it told before the
    // write-back, it would note config:1, the value before the change. In the same way,
    // value_or(-1) would make a run time that is not yet written show up as state:-1.
    auto a = store->networkSetting().subscribe([&](const NetworkProps &) {
        seen << QStringLiteral("config:%1").arg(store->config().networkProps.systemProxy);
    });
    auto b = store->runTime().subscribe([&](const std::optional<std::int64_t> &) {
        seen << QStringLiteral("state:%1").arg(store->appState().runTime.value_or(-1));
    });
    store->networkSetting().updateState([](NetworkProps p) {
        p.systemProxy = false;
        return p;
    });
    store->runTime().set(1500);
    EXPECT_EQ(seen, (QStringList{"config:0", "state:1500"}));
}

TEST(StoreNotifiers, BoundedListsGrowWithoutCopyingAndDropTheOldest) {
    auto store = makeStore();
    int told = 0;
    auto sub = store->logs().subscribe([&](const FixedList<Log> &) { ++told; });
    // This is a copy, unlike the reference taken below. It shares its items with the list of the
    // store, so it shows 1000 entries after the loop although it was taken while the list was
    // empty. The two still compare as different, which is how a change can be noticed without
    // copying the items.
    const FixedList<Log> first = store->logs().get();
    for (int i = 0; i < 1001; ++i)
        store->logs().addLog(Log(LogLevel::info, QString::number(i)));
    EXPECT_EQ(told, 1001);
    const FixedList<Log> &logs = store->logs().get();
    EXPECT_EQ(logs.size(), 1000);
    // The entries 0 to 1000 make 1001, one more than the bound, so entry 0 was dropped and entry 1
    // is now the first.
    EXPECT_EQ(logs.at(0).payload(), QStringLiteral("1"));
    EXPECT_FALSE(logs == first);
    EXPECT_EQ(first.size(), 1000) << "earlier list objects show the same items";
    EXPECT_TRUE(store->appState().logs == logs);

    // One sample more than the bound of 30, so the list stays at 30.
    for (int i = 0; i < 31; ++i)
        store->traffics().addTraffic(Traffic(i, i));
    EXPECT_EQ(store->traffics().get().size(), 30);
    store->traffics().clear();
    EXPECT_TRUE(store->traffics().get().isEmpty());

    Connection connection;
    connection.id = QStringLiteral("c1");
    store->requests().addRequest(connection);
    EXPECT_EQ(store->appState().requests.at(0).id, QStringLiteral("c1"));
}

TEST(StoreNotifiers, SetProviderReplacesOnlyAKnownName) {
    auto store = makeStore();
    ExternalProvider a;
    a.name = QStringLiteral("a");
    ExternalProvider b;
    b.name = QStringLiteral("b");
    store->providers().set({a, b});
    int told = 0;
    auto sub = store->providers().subscribe([&](const QList<ExternalProvider> &) { ++told; });

    // A provider is matched by its name. This one keeps the name b and differs in its count, so it
    // takes the place of the old b, and the order of the list stays a, b.
    ExternalProvider updated = b;
    updated.count = 5;
    ExternalProvider unknown;
    unknown.name = QStringLiteral("c");
    // Neither a missing provider nor an unknown name adds an entry, and listeners are not told,
    // since the list stays as it was.
    store->providers().setProvider(std::nullopt);
    store->providers().setProvider(unknown);
    EXPECT_EQ(told, 0);
    store->providers().setProvider(updated);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(store->providers().get(), (QList<ExternalProvider>{a, updated}));
}

TEST(StoreNotifiers, DelaysAreStoredScaledAndOnlyRealChangesTell) {
    auto store = makeStore();
    DelayDataSource &delays = store->delayDataSource();
    int told = 0;
    auto sub = delays.subscribe([&](const DelayMap &) { ++told; });
    const QString url = QStringLiteral("http://t");

    struct Case {
        std::optional<int> measured;
        std::optional<int> stored;
        bool change;
    };
    // The cases build on each other, as all of them write the same entry. A positive result is
    // scaled by 0.3 and rounded: 250 gives 75, 100 gives 30, 5 gives 1.5 and so 2, and 2 gives 0.6
    // and so 1. For 1 the product would round to 0, so it is held at 1, which equals the stored
    // value and tells nothing. The values 0 and -1 are stored unscaled.
    const Case cases[] = {
        {std::nullopt, std::nullopt, false}, // none over a missing entry: nothing
        {250, 75, true},
        {250, 75, false},
        {100, 30, true},
        {5, 2, true},
        {2, 1, true},
        {1, 1, false}, // a real answer is never stored as the "testing" mark
        {0, 0, true},
        {-1, -1, true},
        {std::nullopt, std::nullopt, true},
    };
    for (const Case &c : cases) {
        // The count is taken per case, so that each one shows whether it alone told the listener.
        // The -99 in the messages stands for a case without a measured value; no case uses that
        // number itself.
        const int before = told;
        delays.setDelay(Delay{QStringLiteral("A"), url, c.measured});
        EXPECT_EQ(delays.value(url, QStringLiteral("A")), c.stored) << c.measured.value_or(-99);
        EXPECT_EQ(told - before, c.change ? 1 : 0) << c.measured.value_or(-99);
    }

    delays.setDelay(Delay{QStringLiteral("B"), QStringLiteral("http://other"), 100});
    const DelayMap &written = store->appState().delayMap;
    ASSERT_EQ(written.keys(), (QList<QString>{url, QStringLiteral("http://other")}));
    EXPECT_EQ(written.find(QStringLiteral("http://other"))->value(QStringLiteral("B")), 30);
    // Storing none over a value keeps the entry and empties it, so the name is still found under
    // its URL.
    EXPECT_TRUE(written.find(url)->contains(QStringLiteral("A")));
    EXPECT_EQ(delays.get(), written);

    DelayMap replaced;
    replaced.insert(url, OrderedMap<QString, std::optional<int>>{{QStringLiteral("A"), 9}});
    // The handle for this entry is taken before the whole map is replaced and still gives the new
    // value afterwards. The 9 is stored as it is: scaling belongs to setDelay, not to setting a
    // map.
    auto entry = delays.entry(url, QStringLiteral("A"));
    EXPECT_TRUE(delays.set(replaced));
    EXPECT_EQ(entry->get(), 9);
    EXPECT_EQ(store->appState().delayMap, replaced);
}

// A view of thousands of entries asks which moved since it last looked: the
// entries recorded after that revision, none when the store no longer knows
// (the whole map replaced, or more results than it keeps), and the view
// reads everything.
TEST(StoreNotifiers, DelayChangesSinceARevision) {
    auto store = makeStore();
    DelayDataSource &delays = store->delayDataSource();
    const QString url = QStringLiteral("http://t");
    // Gives the names changed since a revision, or one marker word when the store cannot tell. The
    // marker keeps "not known" apart from an empty list, which means that nothing changed.
    auto names = [&](std::uint64_t since) {
        QStringList out;
        const DelayDataSource::Changes changes = delays.changesSince(since);
        if (!changes.known)
            return QStringList{QStringLiteral("(unknown)")};
        for (const DelayDataSource::Change &change : changes.entries)
            out.append(change.proxyName);
        return out;
    };
    const std::uint64_t start = delays.revision().get();
    // Two results set together are still recorded as two changes, in the order given.
    delays.setDelays({Delay{QStringLiteral("A"), url, 100}, Delay{QStringLiteral("B"), url, 200}});
    const std::uint64_t afterFirst = delays.revision().get();
    delays.setDelay(Delay{QStringLiteral("A"), url, 100}); // the same value: no change
    delays.setDelay(Delay{QStringLiteral("C"), QStringLiteral("http://other"), 5});
    EXPECT_EQ(names(start), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(names(afterFirst), (QStringList{"C"}));
    // Asking with the current revision gives a known but empty answer.
    EXPECT_EQ(names(delays.revision().get()), QStringList{});
    EXPECT_EQ(delays.changesSince(afterFirst).entries.front().testUrl,
              QStringLiteral("http://other"));

    // More results than are kept: an old look no longer knows, a recent one does.
    const std::uint64_t beforeFlood = delays.revision().get();
    // Each result has a name of its own, so all 1100 count as changes, even where neighbouring
    // values round to the same stored number.
    for (int i = 0; i < 1100; ++i)
        delays.setDelay(Delay{QStringLiteral("P%1").arg(i), url, 10 + i});
    // The revision grows by one for each recorded change, so two less than the current one leaves
    // exactly the last two, P1098 and P1099.
    const std::uint64_t nearEnd = delays.revision().get() - 2;
    EXPECT_EQ(names(beforeFlood), QStringList{"(unknown)"});
    EXPECT_EQ(names(nearEnd), (QStringList{"P1098", "P1099"}));

    // The whole map replaced: nothing before it is known.
    const std::uint64_t beforeReplace = delays.revision().get();
    // The map holds entries at this point, so an empty one is a real change and set returns true.
    EXPECT_TRUE(delays.set(DelayMap{}));
    EXPECT_EQ(names(beforeReplace), QStringList{"(unknown)"});
    EXPECT_EQ(names(delays.revision().get()), QStringList{});
}

TEST(StoreNotifiers, ProfilesKeepLabelsUnique) {
    auto store = makeStore();
    Profiles &profiles = store->profiles();
    const auto labels = [&] {
        QStringList out;
        for (const Profile &p : profiles.get())
            out << p.id + u'=' + p.label.value_or(QStringLiteral("<none>"));
        return out;
    };
    // The second Home becomes Home(1), and the third finds that taken as well and becomes Home(2).
    // Profile 2 may be stored again with Home(1), as a profile does not clash with itself. The
    // profile whose id is Work has no label and would go by that id, which is already the label of
    // w, so it gets Work(1). A label that ends in a number is counted up, not extended: a(9)
    // becomes a(10).
    profiles.setProfile(profile("1", "Home"));
    profiles.setProfile(profile("2", "Home"));
    profiles.setProfile(profile("3", "Home"));
    profiles.setProfile(profile("2", "Home(1)")); // stored again under its own id
    profiles.setProfile(profile("4", "4"));       // its label is its own id
    profiles.setProfile(profile("w", "Work"));
    profiles.setProfile(profile("Work")); // no label; its id is another's label
    profiles.setProfile(profile("5", "a(9)"));
    profiles.setProfile(profile("6", "a(9)"));
    EXPECT_EQ(labels(), (QStringList{"1=Home", "2=Home(1)", "3=Home(2)", "4=4", "w=Work",
                                     "Work=Work(1)", "5=a(9)", "6=a(10)"}));

    profiles.setProfile(profile("1", "Office")); // replaced in place
    EXPECT_EQ(labels().first(), QStringLiteral("1=Office"));
    // Eight different ids were stored. Storing 1 and 2 a second time replaced them and added
    // nothing.
    EXPECT_EQ(store->config().profiles.size(), 8);
}

TEST(StoreNotifiers, DeletingAProfileTellsOnlyWhenOneGoes) {
    auto store = makeStore();
    store->profiles().set({profile("a"), profile("b"), profile("c")});
    int told = 0;
    auto sub = store->profiles().subscribe([&](const QList<Profile> &) { ++told; });
    // An id that no profile has leaves the list alone and tells nobody.
    store->profiles().deleteProfileById(QStringLiteral("zzz"));
    EXPECT_EQ(told, 0);
    store->profiles().deleteProfileById(QStringLiteral("b"));
    EXPECT_EQ(told, 1);
    EXPECT_EQ(store->profiles().get(), (QList<Profile>{profile("a"), profile("c")}));
}

TEST(StoreNotifiers, UpdateStateAppliesAFunctionAndANoneFromTheEngineSettingsIsIgnored) {
    auto store = makeStore();
    int told = 0;
    auto sub = store->patchClashConfig().subscribe([&](const ClashConfig &) { ++told; });
    // For the engine settings, an updater that returns nullopt means "leave it": nothing is stored
    // and nobody is told. The app settings further down take a plain value, so their updater has
    // no such way out.
    store->patchClashConfig().updateState([](const ClashConfig &) { return std::nullopt; });
    EXPECT_EQ(told, 0);
    store->patchClashConfig().updateState([](ClashConfig c) -> std::optional<ClashConfig> {
        c.mixedPort = 7000;
        return c;
    });
    EXPECT_EQ(told, 1);
    EXPECT_EQ(store->config().patchClashConfig.mixedPort, 7000);
    store->appSetting().updateState([](AppSettingProps p) {
        p.openLogs = true;
        return p;
    });
    EXPECT_TRUE(store->config().appSetting.openLogs);
}

TEST(StoreNotifiers, CountersGiveTheirOldValue) {
    auto store = makeStore();
    // The returned number is the one before the addition: 0, then 1, while the state itself stands
    // at 2 after both calls.
    EXPECT_EQ(store->sortNum().add(), 0);
    EXPECT_EQ(store->sortNum().add(), 1);
    EXPECT_EQ(store->sortNum().get(), 2);
    EXPECT_EQ(store->checkIpNum().add(), 0);
    EXPECT_EQ(store->appState().checkIpNum, 1);
}

TEST(StoreNotifiers, RunTimeAndViewWidth) {
    auto store = makeStore();
    int told = 0;
    auto sub = store->runTime().subscribe([&](const std::optional<std::int64_t> &) { ++told; });
    EXPECT_FALSE(store->runTime().isStart());
    store->runTime().set(1000);
    // The same value a second time is no change, so the count stays at one.
    store->runTime().set(1000);
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(store->runTime().isStart());
    store->runTime().set(std::nullopt);
    EXPECT_EQ(told, 2);

    // Both bounds belong to the smaller mode: 600 is still mobile and 600.5 already laptop, 840 is
    // still laptop and 841 is desktop.
    const std::pair<double, ViewMode> widths[] = {{600, ViewMode::mobile},
                                                  {600.5, ViewMode::laptop},
                                                  {840, ViewMode::laptop},
                                                  {841, ViewMode::desktop}};
    for (const auto &[width, mode] : widths) {
        store->viewWidth().set(width);
        EXPECT_EQ(store->viewWidth().viewMode(), mode) << width;
        EXPECT_EQ(store->viewWidth().isMobileView(), mode == ViewMode::mobile) << width;
    }
}

TEST(StoreNotifiers, OneBatchTellsEachChangedStateOnce) {
    auto store = makeStore();
    int configTold = 0;
    int settingTold = 0;
    auto a = store->configState().subscribe([&](const Config &) { ++configTold; });
    auto b = store->overrideDns().subscribe([&](const bool &) { ++settingTold; });
    {
        // The batch lasts until the end of this block, and listeners are told when it is
        // destroyed. The block is therefore needed before the counts can be checked.
        auto batch = store->batch();
        store->overrideDns().set(true);
        store->overrideDns().set(false);
        store->overrideDns().set(true);
        store->currentProfileId().set(QStringLiteral("x"));
        // The record is written at once, even inside the batch; what waits is the telling of
        // listeners.
        EXPECT_EQ(store->config().currentProfileId, QStringLiteral("x"));
    }
    // Four calls changed the config, yet its listener ran once. The setting went to true, false
    // and true again; it ended different from where it began, so its listener was told once as
    // well.
    EXPECT_EQ(configTold, 1);
    EXPECT_EQ(settingTold, 1);
}

} // namespace
