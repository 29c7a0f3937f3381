// Proxy choices against the engine stand-in: the GLOBAL rule, sending a
// choice and closing connections, the debounced choice, the correction at
// start-up and after applies, the group and provider lists.
#include "controller_fixture.h"

#include "../system/system_fakes.h"

#include "providers/derived_states.h"

#include "run_task.h"

#include <gtest/gtest.h>

using namespace tw;
using namespace tw::test;

namespace {

// A harness with the small profile applied and GLOBAL's correction made.
class ControllerProxies : public ::testing::Test {
protected:
    void SetUp() override {
        h = std::make_unique<ControllerHarness>();
        h->addCurrentProfile(smallProfile());
        runTask(h->controller().applyProfile());
        h->settle();
        // The apply and the correction have sent their own choices by now. They are forgotten
        // last, after settle(), so that a test can compare sentChoices() with an exact list.
        h->forgetEngineRequests();
    }
    // Reads the choice stored in the current profile, not the one the engine has. The profile is
    // dereferenced unchecked, so there must be a current one. "(none)" tells a group without an
    // entry from one whose entry is empty.
    QString recorded(const QString &group) {
        const QString *choice =
            h->store().derived().currentProfile().get()->selectedMap.find(group);
        return choice ? *choice : QStringLiteral("(none)");
    }
    std::unique_ptr<ControllerHarness> h;
};

// Each case records the choice first and sends it second, with the same raw name both times.
// "REJECT" thus has to be replaced twice, once by updateCurrentSelectedMap and again by
// changeProxy, which gets the uncorrected name.
TEST_F(ControllerProxies, AGlobalGroupNeverKeepsDirectOrReject) {
    struct Case {
        const char *what;
        QString group;
        QString proxy;
        QString recorded;
        QStringList sent; // by changeProxy, then after the next frame
    };
    const QList<Case> cases = {
        // Sent by changeProxy, and after the next frame once for each of the
        // two corrections (the record's and changeProxy's own).
        {"Global Proxy and REJECT: its first ordinary member",
         "Global Proxy",
         "REJECT",
         "HK-02",
         {"Global Proxy=HK-02", "Global Proxy=HK-02", "Global Proxy=HK-02"}},
        {"Proxies keeps DIRECT", "Proxies", "DIRECT", "DIRECT", {"Proxies=DIRECT"}},
        {"an ordinary member as it is", "Global Proxy", "jp-01", "jp-01", {"Global Proxy=jp-01"}},
    };
    for (const Case &c : cases) {
        // The cases share the fixture's harness. Without this the second case would still see the
        // three "Global Proxy=HK-02" entries of the first.
        h->forgetEngineRequests();
        h->proxies().updateCurrentSelectedMap(c.group, c.proxy);
        EXPECT_EQ(recorded(c.group), c.recorded) << c.what;
        runTask(h->proxies().changeProxy(c.group, c.proxy));
        // The corrections go out only after the next frame, so the list is complete only once the
        // harness has settled.
        h->settle();
        EXPECT_EQ(h->sentChoices(), c.sent) << c.what;
    }
}

// With no proxies in the profile GLOBAL has no ordinary member to fall back on, so DIRECT must
// survive. The exact one-entry list also shows that no correction follows in the next frame. It
// builds its own harness because the fixture would apply the small profile.
TEST(ControllerGlobalOnly, GlobalWithOnlyDirectAndRejectKeepsDirect) {
    ControllerHarness h;
    h.addCurrentProfile("proxies: []\n");
    runTask(h.controller().applyProfile(true));
    h.settle();
    h.forgetEngineRequests();
    h.proxies().updateCurrentSelectedMap("GLOBAL", "DIRECT");
    runTask(h.proxies().changeProxy("GLOBAL", "DIRECT"));
    h.settle();
    EXPECT_EQ(h.store().derived().currentProfile().get()->selectedMap.value("GLOBAL"), "DIRECT");
    EXPECT_EQ(h.sentChoices(), QStringList{"GLOBAL=DIRECT"});
}

TEST_F(ControllerProxies, AChoiceClosesConnectionsWhenTheSettingsAsk) {
    for (const bool close : {true, false}) {
        // The settings are copied, changed in one field and set back whole, so the others keep
        // their values.
        AppSettingProps app = h->store().config().appSetting;
        app.closeConnections = close;
        h->store().appSetting().set(app);
        h->forgetEngineRequests();
        // Both passes use the same counter, so each compares with the value it found. The bump is
        // expected whether or not connections are closed.
        const int bumps = h->store().checkIpNum().get();
        runTask(h->proxies().changeProxy("Proxies", "HK-02"));
        h->settle();
        EXPECT_EQ(h->engineMethods().contains("closeConnections"), close) << close;
        EXPECT_EQ(h->store().checkIpNum().get(), bumps + 1);
    }
}

TEST_F(ControllerProxies, ARefusedChoiceIsLogged) {
    // The capture has to exist before the call, or the message would be missed.
    LogCapture logs;
    runTask(h->proxies().changeProxy("Proxies", "nowhere"));
    EXPECT_TRUE(logs.contains("nowhere")) << logs.lines.join('\n').toStdString();
}

// Three quick taps on one group: each is recorded at once, but the engine hears only of the last,
// jp-01.
TEST_F(ControllerProxies, TheDebouncedChoiceSendsTheLastOneThenReadsTheGroups) {
    for (const char *proxy : {"香港 01", "HK-02", "jp-01"}) {
        h->proxies().updateCurrentSelectedMap("Proxies", proxy);
        h->proxies().changeProxyDebounce("Proxies", proxy);
    }
    EXPECT_TRUE(h->debouncer().isPending(DebounceTag::changeProxy)) << "sent once the taps stop";
    EXPECT_EQ(recorded("Proxies"), "jp-01") << "recorded at once";
    h->settle();
    EXPECT_EQ(h->sentChoices(), QStringList{"Proxies=jp-01"});
    // The order matters: the groups are read after the choice is sent, so the stored group's "now"
    // below can already show jp-01.
    EXPECT_TRUE(containsInOrder(h->engineMethods(), {"changeProxy", "getProxies"}));
    const std::optional<Group> proxies = getGroup(h->store().appState().groups, "Proxies");
    ASSERT_TRUE(proxies);
    EXPECT_EQ(proxies->now, QStringLiteral("jp-01"));

    // A global group's DIRECT is replaced before it is debounced.
    h->proxies().changeProxyDebounce("Global Proxy", "DIRECT");
    // Only changeProxyDebounce was called for this group, so the replacement and its record both
    // come from that call, before the timer fires.
    EXPECT_EQ(recorded("Global Proxy"), "HK-02");
    h->settle();
    // A search instead of an exact list, since "Proxies=jp-01" from the first part is still among
    // the sent choices.
    EXPECT_TRUE(h->sentChoices().contains("Global Proxy=HK-02"));
}

TEST_F(ControllerProxies, TheCorrectionTakesOnlyTheFirstGlobalGroup) {
    // The apply corrected GLOBAL; "Global Proxy" (global too, choosing REJECT
    // as its first member) stays: only the first global group is examined.
    EXPECT_EQ(recorded("GLOBAL"), "Proxies");
    EXPECT_EQ(recorded("Global Proxy"), "(none)");
    // The name shown needs no record: with nothing stored for the group it is still REJECT.
    EXPECT_EQ(h->proxies().getSelectedProxyName("Global Proxy"), "REJECT");
    EXPECT_GE(h->persister().writeCount(), 1) << "saved after the correction";

    // Putting REJECT into a copy and storing the profile directly goes round
    // updateCurrentSelectedMap, which would have replaced it. This gives the correction something
    // to repair.
    Profile profile = *h->store().derived().currentProfile().get();
    profile.selectedMap.insert("GLOBAL", "REJECT");
    h->store().profiles().setProfile(profile);
    // The edit must be waiting to be saved here, or the check after the correction would prove
    // nothing.
    EXPECT_TRUE(h->persister().hasPendingChange());
    runTask(h->proxies().checkAndFixGlobalProxy());
    EXPECT_EQ(recorded("GLOBAL"), "Proxies");
    EXPECT_EQ(h->sentChoices().first(), "GLOBAL=Proxies");
    EXPECT_FALSE(h->persister().hasPendingChange()) << "saved at once";

    // Nothing without a current profile.
    h->store().currentProfileId().set(std::nullopt);
    // Emptied again, as the correction above has left its own choice in the list.
    h->forgetEngineRequests();
    runTask(h->proxies().checkAndFixGlobalProxy());
    EXPECT_TRUE(h->sentChoices().isEmpty());
}

TEST_F(ControllerProxies, GroupsProvidersAndTheirViews) {
    EXPECT_EQ(h->store().appState().providers.size(), 1);
    QStringList current;
    for (const Group &g : h->proxies().getCurrentGroups())
        current << g.name;
    // GLOBAL is absent too, although the profile has a recorded choice for it.
    EXPECT_EQ(current, (QStringList{"Proxies", "Global Proxy"})) << "rule mode: no url-test group";
    // Without a URL of its own a caller gets the one from the settings; a given URL is returned
    // unchanged.
    EXPECT_EQ(h->proxies().getRealTestUrl(std::nullopt), h->store().config().appSetting.testUrl);
    EXPECT_EQ(h->proxies().getRealTestUrl(QStringLiteral("http://own.test")), "http://own.test");
    EXPECT_EQ(h->proxies().getProxyCardState("Proxies").proxyName, "DIRECT");

    h->proxies().updateGroupsDebounce();
    EXPECT_TRUE(h->debouncer().isPending(DebounceTag::updateGroups));
    h->settle();
    // SetUp forgot the earlier requests, so the single getProxies is the debounced one.
    EXPECT_EQ(h->engineRequests("getProxies").size(), 1);
}

TEST(ControllerGroups, ThreeEmptyAnswersKeepTheOldGroups) {
    // The engine's answers hold both counters by reference, so they are declared before the
    // harness and outlive it.
    int asked = 0;
    int emptyAnswers = 3;
    ControllerHarness h(HarnessOptions::withoutEngine([&](const Json &request) -> Json {
        if (request.value("method", "") != "getProxies")
            return Json();
        ++asked;
        // The counter is compared before it drops: starting at 3 it gives 3, 2 and 1, so three
        // empty answers, and a fourth request would get the list.
        if (emptyAnswers-- > 0)
            return Json("{}");
        return Json(R"({"GLOBAL": {"name": "GLOBAL", "type": "Selector", "all": ["DIRECT"],
                        "now": "DIRECT"}, "DIRECT": {"name": "DIRECT", "type": "Direct"}})");
    }));
    const QList<Group> old = {Group{GroupType::Selector, {}, {}, false, {}, {}, "Old"}};
    h.store().groups().set(old);

    runTask(h.proxies().updateGroups());
    EXPECT_EQ(asked, 3);
    // An empty answer must not wipe what the user sees, so the old list stays when the tries run
    // out.
    EXPECT_EQ(h.store().appState().groups, old);
    const QList<Log> logs = h.store().appState().logs.list();
    // One entry for the whole update, not one for each empty answer. The assertion also guards the
    // index below.
    ASSERT_EQ(logs.size(), 1);
    EXPECT_EQ(logs[0].logLevel(), LogLevel::error);
    EXPECT_EQ(logs[0].payload(), QStringLiteral("更新代理组失败: unknown error"));

    // Two empty answers, then a list: the list is taken.
    emptyAnswers = 2;
    // Counted afresh, or the total would reach 6. This time the third and last try succeeds, so
    // three requests end in a new list instead of an error.
    asked = 0;
    runTask(h.proxies().updateGroups());
    EXPECT_EQ(asked, 3);
    ASSERT_EQ(h.store().appState().groups.size(), 1);
    EXPECT_EQ(h.store().appState().groups[0].name, "GLOBAL");
}

} // namespace
