// Start-up against the engine stand-in: the order of init, the engine's first
// initialisation, an unreadable preferences store, and what happens while the
// home page is not shown.
#include "controller_fixture.h"

#include "controller/config_applier.h"
#include "l10n/app_localizations.h"
#include "providers/derived_states.h"
#include "system/preferences.h"

#include "run_task.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace tw;
using namespace tw::test;

namespace {

// With the engine left uninitialised, the code under test has to send setState and initClash
// itself; an engine that is already initialised gets neither.
HarnessOptions uninitialised() {
    HarnessOptions options;
    options.initEngine = false;
    return options;
}

TEST(ControllerInit, RunsTheStartUpInOrder) {
    ControllerHarness h(uninitialised());
    h.addCurrentProfile(smallProfile());
    QStringList initSeen;
    // The expected list is "init" alone, so subscribing must not report the current value: a first
    // call with false would add "not init".
    auto watch = h.store().init().subscribe([&](const bool &init) {
        initSeen << (init ? QStringLiteral("init") : QStringLiteral("not init"));
    });
    runTask(h.startUp().init());
    h.settle();

    // The order carries dependencies. getIsInit decides whether setState and initClash are sent at
    // all, the groups can be read only once updateConfig has loaded the profile, and changeProxy
    // is the GLOBAL correction, which needs those groups.
    EXPECT_TRUE(containsInOrder(h.engineMethods(),
                                {"getIsInit", "setState", "initClash", "forceGc", "stopLog",
                                 "updateConfig", "getProxies", "getExternalProviders",
                                 "changeProxy", "stopListener", "resetTraffic"}))
        << h.engineMethods().join(u' ').toStdString();
    EXPECT_EQ(h.sentChoices(), QStringList{"GLOBAL=Proxies"}) << "the GLOBAL correction";
    EXPECT_TRUE(
        containsInOrder(h.ui.events, {"loading on", "loading off", "tray", "autoCheckUpdate"}))
        << h.ui.events.join(u',').toStdString();
    EXPECT_FALSE(h.ui.events.contains("showWindow")) << "the window is the app shell's";
    EXPECT_EQ(initSeen, QStringList{"init"}) << "the Init state is set last, once";
    // The correction is not only sent to the engine but also kept in the profile's selectedMap.
    EXPECT_EQ(h.store().derived().currentProfile().get()->selectedMap.value("GLOBAL"),
              QStringLiteral("Proxies"));
    // At least one write: a slow run may split the start-up's changes into
    // two bursts of the persister's real clock.
    EXPECT_GE(h.persister().writeCount(), 1) << "the correction saved the settings";
    EXPECT_GE(h.store().checkIpNum().get(), 1);
}

// initCore runs twice on one harness. The first call finds an uninitialised engine and sends one
// setState and one initClash; the second finds it ready and sends neither, yet still applies the
// profile.
TEST(ControllerInit, InitCoreInitialisesOnlyAnUninitialisedEngine) {
    ControllerHarness h(uninitialised());
    h.addCurrentProfile(smallProfile());
    NetworkProps network = h.store().config().networkProps;
    network.bypassDomain = {"*.corp.test"};
    h.store().networkSetting().set(network);

    runTask(h.applier().initCore());
    h.settle();
    const QList<Json> states = h.engineRequests("setState");
    ASSERT_EQ(states.size(), 1);
    const Json state = requestParams(states.first());
    EXPECT_EQ(state.value("current-profile-name", ""), "Test");
    EXPECT_EQ(state.value("bypass-domain", Json::array()), Json::array({"*.corp.test"}))
        << "the first core state carries the bypass list";
    EXPECT_EQ(h.engineRequests("initClash").size(), 1);

    // Dropping the first call's requests lets the negative checks below speak of the second call
    // alone.
    h.forgetEngineRequests();
    runTask(h.applier().initCore());
    h.settle();
    const QStringList again = h.engineMethods();
    EXPECT_TRUE(again.contains("getIsInit"));
    EXPECT_FALSE(again.contains("setState")) << again.join(u' ').toStdString();
    EXPECT_FALSE(again.contains("initClash"));
    EXPECT_TRUE(again.contains("updateConfig")) << "the profile is still applied";
}

TEST(ControllerInit, AnUnreadablePreferencesStoreEndsStartUp) {
    struct Case {
        const char *what;
        // Three answers, two outcomes: nullopt, a dialog closed without an answer, is treated like
        // false. Only an explicit true deletes the file.
        std::optional<bool> answer;
        bool fileDeleted;
    };
    const QList<Case> cases = {
        {"confirmed: the file goes", true, true},
        {"cancelled: the file stays", false, false},
        {"dismissed: the file stays", std::nullopt, false},
    };
    for (const Case &c : cases) {
        HarnessOptions options = HarnessOptions::withoutEngine();
        options.preferencesText = "{ this is no JSON";
        ControllerHarness h(options);
        h.ui.messageAnswer = c.answer;
        runTask(h.startUp().init());
        h.settle();
        ASSERT_EQ(h.ui.messages.size(), 1) << c.what;
        EXPECT_EQ(h.ui.messages[0].title, appLocalizations().tip()) << c.what;
        EXPECT_EQ(h.ui.messages[0].text, appLocalizations().cacheCorrupt()) << c.what;
        // Asked in the shown window, then the normal exit.
        EXPECT_EQ(h.ui.events, (QStringList{"showWindow", "message", "exit"})) << c.what;
        EXPECT_EQ(QFile::exists(h.preferences().filePath()), !c.fileDeleted) << c.what;
        // Once the file is gone the next start opens the store clean.
        Preferences next(h.preferences().filePath(), nullptr);
        // A second store opened on the same path shows what was left on disk. It opens only in the
        // confirmed row; in the other two the broken text is still there and isInit stays false.
        EXPECT_EQ(runTask(next.isInit()), c.fileDeleted) << c.what;
        EXPECT_TRUE(h.engineRequests().isEmpty()) << c.what << ": start-up went on";
        EXPECT_FALSE(h.store().init().get()) << c.what;
    }
}

// Four calls that could each send a configuration are made while the home page is not shown, and
// none does. Initialising the engine does not depend on the page, so initClash still goes out.
TEST(ControllerInit, WithoutTheHomePageNoConfigurationIsSent) {
    HarnessOptions options = uninitialised();
    options.homeShown = false;
    ControllerHarness h(options);
    h.addCurrentProfile(smallProfile());

    runTask(h.applier().initCore());
    runTask(h.controller().applyProfile());
    runTask(h.applier().updateClashConfig());
    runTask(h.applier().updateClashConfig(true));
    h.settle();
    const QStringList methods = h.engineMethods();
    EXPECT_TRUE(methods.contains("initClash")) << "the engine itself is initialised";
    EXPECT_FALSE(methods.contains("updateConfig")) << methods.join(u' ').toStdString();
    EXPECT_FALSE(methods.contains("forceGc"));
    EXPECT_FALSE(h.ui.events.contains("loading on"));
    EXPECT_FALSE(h.applier().appliedProfileModified());

    // A silent apply has no indicator: it reads the groups, but the
    // configuration waits for the home page all the same.
    runTask(h.controller().applyProfile(true));
    // The request list has not been cleared since the start, so this covers the four earlier calls
    // as well.
    EXPECT_FALSE(h.engineMethods().contains("updateConfig"));
    EXPECT_TRUE(h.engineMethods().contains("getProxies"));
}

} // namespace

namespace {

// hasAnimate asks for a slide whatever the width, while the setting matters only in a narrow view:
// with it on, a width of 1200 jumps and one of 400 slides. An index outside the list must leave
// both the page and the label alone.
TEST(ControllerPages, ToPageSetsTheLabelAndMovesThePageViewAsAsked) {
    ControllerHarness h(HarnessOptions::withoutEngine());
    struct Case {
        const char *name;
        double width;
        bool animateSetting;
        int index;
        bool hasAnimate;
        const char *moved; // the recorded move, or "" for none
    };
    const Case cases[] = {
        {"wide, jumps", 1200, true, 1, false, "page 1"},
        {"wide, asked to slide", 1200, true, 2, true, "page 2 animated"},
        {"narrow with the setting slides", 400, true, 1, false, "page 1 animated"},
        {"narrow without the setting jumps", 400, false, 2, false, "page 2"},
        {"one past the last item", 1200, true, -1, false, ""},
        {"negative", 1200, true, -2, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        h.store().viewWidth().set(c.width);
        h.store().appSetting().updateState([&](const AppSettingProps &props) {
            AppSettingProps next = props;
            next.isAnimateToPage = c.animateSetting;
            return next;
        });
        // The label starts from a known value in each round, so a refused move can be told from
        // one that set it.
        h.store().currentPageLabel().set(PageLabel::dashboard);
        const QList<NavigationItem> items =
            h.store().derived().currentNavigationsState().get().value;
        ASSERT_GE(items.size(), 3);
        // In the table -1 stands for the number of items, the first index past the end, which is
        // known only at run time. -2 is passed on as it is and serves as the negative index.
        const int index = c.index == -1 ? int(items.size()) : c.index;
        // Cleared after the settings above are in place, so that what is recorded comes from
        // toPage alone.
        h.ui.events.clear();
        h.controller().toPage(index, c.hasAnimate);
        if (*c.moved == '\0') {
            EXPECT_TRUE(h.ui.events.isEmpty());
            EXPECT_EQ(h.store().currentPageLabel().get(), PageLabel::dashboard);
        } else {
            EXPECT_EQ(h.ui.events, QStringList{QString::fromLatin1(c.moved)});
            EXPECT_EQ(h.store().currentPageLabel().get(), items.at(index).label);
        }
    }
}

} // namespace
