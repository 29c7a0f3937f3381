// The chat controllers' states and retries over a fake web view and a clock
// that moves only when the test says so.

#include "fake_chat_view.h"
#include "l10n/message_lookup.h"
#include "log/common_print.h"
#include "process_wide_environment.h"

#include "fake_page_clock.h"
#include "models/panel_records.h"
#include "pages/chat/chatwoot_chat_controller.h"
#include "pages/chat/crisp_chat_controller.h"
#include "pages/chat/salesmartly_chat_controller.h"
#include "run_task.h"

#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace tw {
namespace {

// Registered from a static initialiser because gtest needs its environments before the tests run.
// gtest takes ownership of the object, so nothing here deletes it.
const auto *const kChatControllersTestEnvironment = ::testing::AddGlobalTestEnvironment(
    new test::ProcessWideEnvironment<l10n::MessageLookup, CommonPrint>);

using test::FakeChatView;
using test::FakePageClock;
using test::FakeViewFactory;
using S = ChatLoadingState;

// The fields are whether the script ran, the value it returned and the error text. kFalse is
// therefore a script that ran and answered false, which is different from one that failed.
const ScriptResult kFalse{true, QJsonValue(false), {}};
const ScriptResult kTrue{true, QJsonValue(true), {}};

// Builds the object form of a probe's answer: whether the chat has started, and the failure the
// page's own script recorded, empty when there is none.
QJsonValue probe(bool started, const QString &failure = {}) {
    return QJsonObject{{"started", started}, {"failure", failure}};
}

struct CrispFixture : ::testing::Test {
    FakePageClock clock;
    FakeViewFactory views;
    int cacheClears = 0;
    // Declared after the clock and the views it is built on, so it is destroyed before them.
    std::unique_ptr<CrispChatController> chat;

    // Some tests call this again to get a fresh chat. The clock keeps its time then, and `views`
    // and `cacheClears` keep their counts, so such tests must compare against the current values
    // or use views.last().
    void SetUp() override {
        CrispChatController::Setup setup;
        setup.customer = crispCustomer(QStringLiteral("site"), std::nullopt, std::nullopt);
        setup.embedUrl = QUrl(QStringLiteral("https://embed.example/chat/embed/"));
        setup.clientScriptUrl = QUrl(QStringLiteral("https://client.example/l.js"));
        setup.clearCaches = [this] { ++cacheClears; };
        chat = std::make_unique<CrispChatController>(setup, &clock, views.factory());
        chat->start();
    }
    // A load error on the current view.
    void fail() { views.last()->failLoad(); }
};

// start() alone makes the one view and loads the embed page; no clock step or page event is needed
// first.
TEST_F(CrispFixture, StartsLoadingTheEmbedPageWithItsThreeHandlers) {
    EXPECT_EQ(chat->state(), S::loading);
    ASSERT_EQ(views.count(), 1);
    EXPECT_EQ(views.last()->loads, std::vector<QUrl>{QUrl("https://embed.example/chat/embed/")});
    EXPECT_EQ(views.last()->options.handlers,
              (QStringList{"UploadInfo", "onLoad", "onAgentMessage"}));
    // UploadInfo answers before Crisp has started.
    EXPECT_EQ(views.last()->call("UploadInfo").toString(),
              crispUploadInfo(crispCustomer("site", std::nullopt, std::nullopt)));
}

TEST_F(CrispFixture, AutomaticAttemptsFollowAfterTwoFourAndSixSecondsThenTheErrorStays) {
    struct Step {
        int retryCountAfter;
        std::optional<QString> button;
        int waitMs; // until the automatic attempt
    };
    // Each row is one failure. The first leaves the count at 1 and offers attempt 2 of 3, with the
    // automatic attempt 2 s later. After the third failure the button is gone, although one
    // automatic attempt is still due after 6 s.
    const Step steps[] = {
        {1, "重试 (2/3)", 2000}, {2, "重试 (3/3)", 4000}, {3, std::nullopt, 6000}};
    for (const Step &step : steps) {
        const int before = views.count();
        fail();
        EXPECT_EQ(chat->state(), S::error);
        // The text carries the error kind and description that the fake's failLoad() reports by
        // default.
        EXPECT_EQ(chat->errorMessage(), QStringLiteral("加载错误 (CONNECTION -105): no such host"));
        EXPECT_EQ(chat->retryCount(), step.retryCountAfter);
        EXPECT_EQ(chat->retryButtonText(), step.button);
        EXPECT_EQ(chat->view(), nullptr) << "the error drops the web view";
        // Stopping one millisecond short and then adding it pins the delay exactly: 1999 ms still
        // shows the error and 2000 ms loads again.
        clock.advance(step.waitMs - 1);
        EXPECT_EQ(chat->state(), S::error);
        clock.advance(1);
        EXPECT_EQ(chat->state(), S::loading);
        EXPECT_EQ(views.count(), before + 1) << "leaving the error makes a new view";
        EXPECT_EQ(views.last()->loads.size(), 1u);
    }
    // This is the fourth failure: the first load plus three automatic attempts. The count stays at
    // 3, and a whole minute brings nothing more.
    fail();
    EXPECT_EQ(chat->retryCount(), 3);
    clock.advance(60000);
    EXPECT_EQ(chat->state(), S::error) << "no fourth automatic attempt";
    EXPECT_EQ(chat->retryButtonText(), std::nullopt);
}

TEST_F(CrispFixture, TheButtonStartsAtOnceAndTheLaterAutomaticAttemptDoesNothing) {
    fail();
    // A press of the button starts the count again from 0, whereas an automatic attempt keeps it.
    // The attempt scheduled by the failure is still on the clock at this point.
    chat->retry();
    EXPECT_EQ(chat->state(), S::loading);
    EXPECT_EQ(chat->retryCount(), 0);
    EXPECT_TRUE(chat->isWebViewInitialized());
    const int made = views.count();
    // The spy is connected after the retry, so it sees only what the leftover attempt does when
    // its 2 s are over.
    QSignalSpy changes(chat.get(), &ChatController::changed);
    clock.advance(2000);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(views.count(), made);
}

// Follows a normal start: page loaded, probe says not started, setup script put in, probe again
// after a second, and finally the page's onLoad call.
TEST_F(CrispFixture, ALoadedPageIsProbedThenSetUpAndWatchedUntilCrispStarts) {
    FakeChatView *view = views.last();
    view->finishLoad();
    ASSERT_EQ(view->scripts.size(), 1u);
    EXPECT_TRUE(view->answerScript({true, probe(false), {}}));
    ASSERT_EQ(view->scripts.size(), 2u) << "the setup script follows";
    EXPECT_TRUE(view->scripts[1].body.contains("setupCrisp"));
    // Here a true answer only means that the setup script ran. The chat still counts as loading
    // until a probe or onLoad reports the start.
    EXPECT_TRUE(view->answerScript(kTrue));
    clock.advance(1000);
    // The third script is the next probe, made one second after the setup script was answered.
    ASSERT_EQ(view->scripts.size(), 3u);
    EXPECT_TRUE(view->answerScript({true, probe(false), {}}));
    EXPECT_EQ(chat->state(), S::loading);
    QSignalSpy loaded(chat.get(), &ChatController::loaded);
    // The page's own call ends the loading at once, without waiting for the next probe.
    view->call("onLoad");
    EXPECT_EQ(chat->state(), S::loaded);
    EXPECT_EQ(loaded.count(), 1);
    clock.advance(5000);
    EXPECT_EQ(view->waitingScripts(), 0) << "no probing once loaded";
}

TEST_F(CrispFixture, AProbeThatFindsCrispRunningEndsTheLoad) {
    views.last()->finishLoad();
    // As the answer to a first probe, a bare true means Crisp is already running, so a setup
    // script would only start it twice.
    views.last()->answerScript(kTrue);
    EXPECT_EQ(chat->state(), S::loaded);
    EXPECT_EQ(views.last()->scripts.size(), 1u) << "no setup script";
}

TEST_F(CrispFixture, FailuresOfTheScriptsAndSilenceAreErrors) {
    const QString kSilence = QStringLiteral("加载失败: 客服在 30 秒内没有启动");
    // `play` brings a fresh chat to its failure by answering scripts and moving the clock; `error`
    // is the exact text the customer then reads.
    struct Case {
        const char *name;
        std::function<void(FakeChatView *, FakePageClock &)> play;
        QString error;
    };
    const Case cases[] = {
        {"probe fails",
         [](FakeChatView *v, FakePageClock &) {
             v->finishLoad();
             v->answerScript({false, {}, "boom"});
         },
         "加载失败: boom"},
        {"setup fails",
         [](FakeChatView *v, FakePageClock &) {
             v->finishLoad();
             v->answerScript({true, probe(false), {}});
             v->answerScript({false, {}, "syntax"});
         },
         "加载失败: syntax"},
        {"the page's script recorded a failure",
         [](FakeChatView *v, FakePageClock &c) {
             v->finishLoad();
             v->answerScript({true, probe(false), {}});
             v->answerScript(kTrue);
             c.advance(1000);
             // The script itself ran, so the error comes from the failure text inside the probe's
             // answer, not from the result's error field.
             v->answerScript({true, probe(false, "Crisp script did not load"), {}});
         },
         "加载失败: Crisp script did not load"},
        {"thirty seconds without a start",
         [](FakeChatView *v, FakePageClock &c) {
             v->finishLoad();
             v->answerScript({true, probe(false), {}});
             v->answerScript(kTrue);
             // Thirty rounds of 1000 ms reach the 30 s limit exactly. Each probe is answered with
             // "not started", so it is the limit that ends the attempt and not a missing answer.
             // The last answer comes after that and must not disturb the error.
             for (int i = 0; i < 30; ++i) {
                 c.advance(1000);
                 v->answerScript({true, probe(false), {}});
             }
         },
         kSilence},
        // The limit runs from the view's making, whatever the view does.
        {"the page never finishes loading",
         [](FakeChatView *, FakePageClock &c) { c.advance(30000); }, kSilence},
        {"the probe never answers",
         [](FakeChatView *v, FakePageClock &c) {
             v->finishLoad();
             c.advance(30000);
         },
         kSilence},
        {"the probes stop answering",
         [](FakeChatView *v, FakePageClock &c) {
             // The page needs 20 s to load and the probes then stay silent for 10 s. Together that
             // is 30 s from the making of the view, so finishing the load does not restart the
             // limit.
             c.advance(20000);
             v->finishLoad();
             v->answerScript({true, probe(false), {}});
             v->answerScript(kTrue);
             c.advance(10000);
         },
         kSilence},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the chat so that each case begins with a retry count of 0 and a view of its
        // own. The clock is shared and runs on, which does no harm because the delays are
        // relative.
        SetUp();
        c.play(views.last(), clock);
        EXPECT_EQ(chat->state(), S::error);
        EXPECT_EQ(chat->errorMessage(), c.error);
        // Whatever the cause, a failure is counted once.
        EXPECT_EQ(chat->retryCount(), 1);
    }
}

// The times from the start: failure at 10 s, automatic attempt at 12 s, the first attempt's limit
// passes at 30 s without effect, and the second attempt ends at 12 + 30 = 42 s.
TEST_F(CrispFixture, EachAttemptHasItsOwnStartLimitAndALoadedChatHasNone) {
    clock.advance(10000);
    fail();
    clock.advance(2000);
    ASSERT_EQ(chat->state(), S::loading) << "the automatic attempt at 12 s";
    clock.advance(18000);
    EXPECT_EQ(chat->state(), S::loading) << "the first attempt's limit ends nothing";
    // 30 s plus 11.999 s is one millisecond before the second attempt's own limit.
    clock.advance(11999);
    EXPECT_EQ(chat->state(), S::loading);
    clock.advance(1);
    EXPECT_EQ(chat->state(), S::error) << "30 s after the second attempt began";
    EXPECT_EQ(chat->retryCount(), 2);

    chat->retry();
    views.last()->finishLoad();
    views.last()->answerScript(kTrue);
    ASSERT_EQ(chat->state(), S::loaded);
    // Two limits' worth of time passes. Once the chat has loaded, the limit no longer applies to
    // it.
    clock.advance(60000);
    EXPECT_EQ(chat->state(), S::loaded);
}

TEST_F(CrispFixture, EventsOfADroppedViewChangeNothing) {
    // The factory keeps the fake after the controller has dropped it, so the test can still send
    // it events. Its probe is left unanswered here.
    FakeChatView *old = views.last();
    old->finishLoad();
    fail();
    clock.advance(2000);
    ASSERT_NE(views.last(), old);
    // On the current view this answer would end the loading. Coming from the old view, it must not
    // touch the attempt that has replaced it.
    old->answerScript(kTrue);
    EXPECT_EQ(chat->state(), S::loading);
}

TEST_F(CrispFixture, ClosingRemovesTheHandlersClearsTheCacheAndStopsEverything) {
    FakeChatView *view = views.last();
    fail();
    clock.advance(2000);
    view = views.last();
    view->failLoad();
    // Closed while in the error state, with an automatic attempt pending. A closed chat must
    // ignore both that attempt and a later press of the button.
    chat->close();
    EXPECT_EQ(cacheClears, 1);
    clock.advance(10000);
    EXPECT_EQ(chat->state(), S::error) << "the pending attempt does nothing";
    chat->retry();
    EXPECT_EQ(chat->state(), S::error);

    // In the error state there is no live view, so a fresh chat is needed to see that closing
    // takes the handlers off the view.
    SetUp();
    chat->close();
    EXPECT_TRUE(views.last()->handlersRemoved);
    // With its handler removed, a call from the page gets undefined back and cannot reach the
    // closed controller.
    EXPECT_TRUE(views.last()->call("onLoad").isUndefined());
}

TEST_F(CrispFixture, AgentMessagesNeedAnArgument) {
    QSignalSpy messages(chat.get(), &CrispChatController::agentMessage);
    // A call without arguments is dropped. The next one carries two, of which only the first is
    // passed on, so the spy ends with a single message.
    views.last()->call("onAgentMessage");
    views.last()->call("onAgentMessage", QJsonArray{"hello", "more"});
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.at(0).at(0).toString(), QStringLiteral("hello"));
}

// Same arrangement as the Crisp fixture but without a cache callback, since this controller takes
// none.
struct ChatwootFixture : ::testing::Test {
    FakePageClock clock;
    FakeViewFactory views;
    std::unique_ptr<ChatwootChatController> chat;

    void SetUp() override {
        chat = std::make_unique<ChatwootChatController>(
            ChatwootChatController::Setup{"https://c.example", "tok", {}}, &clock, views.factory());
        chat->start();
    }
};

// The chat is not a page of its own here: a blank page is loaded and the setup script brings the
// SDK into it.
TEST_F(ChatwootFixture, ABlankPageGetsTheSetupAndTheReadyCallEndsTheCover) {
    FakeChatView *view = views.last();
    EXPECT_EQ(view->loads, std::vector<QUrl>{QUrl("about:blank")});
    EXPECT_EQ(view->options.handlers, (QStringList{"onLoad", "onError", "onChatwootReady"}));
    EXPECT_TRUE(chat->isLoading());
    view->finishLoad(QUrl("about:blank"));
    view->answerScript(kFalse);
    ASSERT_EQ(view->scripts.size(), 2u);
    EXPECT_TRUE(view->scripts[1].body.contains("/packs/js/sdk.js"));
    view->answerScript(kTrue);
    // The setup script's success does not lift the cover. The SDK still has to load, and only its
    // ready call says that the chat can be used.
    EXPECT_TRUE(chat->isLoading());
    view->call("onChatwootReady");
    EXPECT_FALSE(chat->isLoading());
}

// Unlike Crisp, a load error keeps the view and a retry reloads it. The button leaves the count
// and the scheduled attempt alone, so the reloads add up: one from the button, one after 2 s, one
// after 4 s.
TEST_F(ChatwootFixture, ErrorsReloadAfterTwoAndFourSecondsWithoutResettingTheCount) {
    FakeChatView *view = views.last();
    view->failLoad("DNS -105", "gone");
    EXPECT_EQ(chat->errorMessage(), QStringLiteral("网络错误 (DNS -105): gone"));
    EXPECT_FALSE(chat->isLoading());
    EXPECT_EQ(chat->view(), view) << "the view stays under the error";
    EXPECT_EQ(chat->retryButtonText(), QStringLiteral("重试 (2/3)"));
    chat->retry();
    EXPECT_EQ(view->reloads, 1);
    EXPECT_EQ(chat->retryCount(), 1);
    clock.advance(2000);
    // Two reloads after a single failure: the button's own and the one that was already scheduled.
    EXPECT_EQ(view->reloads, 2) << "the automatic retry still follows";
    view->failLoad();
    clock.advance(4000);
    EXPECT_EQ(view->reloads, 3);
    // The third failure is the end: no button, no reload after 6 s, and the error text stays.
    view->failLoad();
    EXPECT_EQ(chat->retryButtonText(), std::nullopt);
    clock.advance(6000);
    EXPECT_EQ(view->reloads, 3);
    EXPECT_TRUE(chat->errorMessage().has_value());
}

TEST_F(ChatwootFixture, OnErrorGoesToThePageAndClosingKeepsTheCache) {
    QSignalSpy pageErrors(chat.get(), &ChatwootChatController::pageError);
    // An SDK failure reported from inside the page is handed on as a signal for the page object to
    // act on.
    views.last()->call("onError", QJsonArray{"Chatwoot SDK 脚本加载失败"});
    ASSERT_EQ(pageErrors.count(), 1);
    EXPECT_EQ(pageErrors.at(0).at(0).toString(), QStringLiteral("Chatwoot SDK 脚本加载失败"));
    chat->close();
    EXPECT_TRUE(views.last()->handlersRemoved);
    // Long enough for a first automatic retry, had one been scheduled or survived the closing.
    clock.advance(2000);
    EXPECT_EQ(views.last()->reloads, 0);
}

// The cache callback is counted as in the Crisp fixture; this controller is given just the
// address, with no customer data.
struct SalesmartlyFixture : ::testing::Test {
    FakePageClock clock;
    FakeViewFactory views;
    int cacheClears = 0;
    std::unique_ptr<SalesmartlyChatController> chat;

    void SetUp() override {
        chat = std::make_unique<SalesmartlyChatController>(
            QUrl("https://s.example/chat"), [this] { ++cacheClears; }, &clock, views.factory());
        chat->start();
    }
};

TEST_F(SalesmartlyFixture, ALoadingPageEndsLoadedAndReloadsFromTheTitleBar) {
    EXPECT_EQ(chat->state(), S::loading);
    // No probe or setup script is involved: for this provider the end of the page load is the
    // start of the chat.
    views.last()->finishLoad();
    EXPECT_EQ(chat->state(), S::loaded);
    chat->reload();
    EXPECT_EQ(views.last()->reloads, 1);
    // After a reload the loading state comes from the view's own loadStarted event, so the test
    // has to send it by hand.
    views.last()->events.loadStarted();
    EXPECT_EQ(chat->state(), S::loading);
    EXPECT_EQ(chatLoadingStateText(chat->state(), "LoadingState"), "LoadingState.loading");
}

TEST_F(SalesmartlyFixture, TwoAutomaticAttemptsThenTheErrorStaysWithoutAButton) {
    views.last()->failLoad();
    EXPECT_EQ(chat->retryButtonText(), QStringLiteral("重试 (2/3)"));
    // The error has dropped the view, so the title bar's reload finds nothing to act on and must
    // not make a view itself.
    chat->reload();
    EXPECT_EQ(views.count(), 1) << "no view to reload in the error";
    clock.advance(2000);
    EXPECT_EQ(views.count(), 2);
    EXPECT_EQ(chat->state(), S::loading);
    views.last()->failLoad();
    EXPECT_EQ(chat->retryButtonText(), QStringLiteral("重试 (3/3)"));
    clock.advance(4000);
    EXPECT_EQ(views.count(), 3);
    // The third failure ends it: attempts followed after 2 s and 4 s, none follows after 6 s, and
    // the count of views stays at three.
    views.last()->failLoad();
    clock.advance(6000);
    EXPECT_EQ(views.count(), 3);
    EXPECT_EQ(chat->state(), S::error);
    EXPECT_EQ(chat->retryButtonText(), std::nullopt);
}

TEST_F(SalesmartlyFixture, TheButtonGivesAFreshCountAndClosingClearsTheCache) {
    views.last()->failLoad();
    // Were this event counted, the count would read 2 and the next delay would be 4 s in place of
    // 2 s.
    views.last()->failLoad(); // a late event of the dropped view
    EXPECT_EQ(chat->retryCount(), 1);
    // The caller says who is retrying: the button sets the count back to 0, while the automatic
    // attempts above went on counting up to "3/3".
    chat->retry(SalesmartlyChatController::RetryBy::button);
    EXPECT_EQ(chat->retryCount(), 0);
    EXPECT_EQ(chat->state(), S::loading);
    EXPECT_EQ(views.last()->loads, std::vector<QUrl>{QUrl("https://s.example/chat")});
    chat->close();
    EXPECT_EQ(cacheClears, 1);
    // The view still exists for the test, but a closed controller ignores its events and so stays
    // in loading.
    views.last()->finishLoad();
    EXPECT_EQ(chat->state(), S::loading);
}

// The page draws on `changed`: what it reads then must already count the
// error (the first error's button reads "2/3", never "1/3").
TEST(ChatControllersTest, TheRedrawAfterAnErrorAlreadyNamesTheNextAttempt) {
    FakePageClock clock;
    // The three controllers share one clock and one factory. They are started one after the other,
    // so views.last() belongs to the controller just started.
    FakeViewFactory views;
    CrispChatController crisp({crispCustomer("s", std::nullopt, std::nullopt),
                               QUrl("https://e.example/chat/embed/"),
                               QUrl("https://c.example/l.js"),
                               {}},
                              &clock, views.factory());
    ChatwootChatController chatwoot({"https://c.example", "tok", {}}, &clock, views.factory());
    SalesmartlyChatController salesmartly(QUrl("https://s.example/"), {}, &clock, views.factory());
    const std::vector<std::pair<ChatController *, std::function<void()>>> controllers{
        {&crisp, [&] { crisp.start(); }},
        {&chatwoot, [&] { chatwoot.start(); }},
        {&salesmartly, [&] { salesmartly.start(); }}};
    for (const auto &[controller, start] : controllers) {
        start();
        FakeChatView *view = views.last();
        std::optional<QString> drawn;
        // The text is read inside the signal handler, as a real page would do while drawing. If
        // the controller announced the error before counting it, this would catch the wrong
        // number. The init-capture is needed because a C++17 lambda cannot capture a structured
        // binding directly.
        QObject::connect(controller, &ChatController::changed,
                         [&, c = controller] { drawn = c->retryButtonText(); });
        view->failLoad();
        EXPECT_EQ(drawn, QStringLiteral("重试 (2/3)"));
    }
}

// Whatever the provider, a chat that has not started 30 s after an attempt
// began (a page that never loads, scripts that never answer) ends in the
// error with its retry button and its automatic attempts, each attempt with
// a limit of its own; the hung view goes, each attempt makes a new one. A
// started chat has no limit.
TEST(ChatControllersTest, EveryProvidersChatThatDoesNotStartEndsInTheRetryView) {
    // The common base is not enough to ask for the loading state or to press retry, so each
    // provider brings functions that cast to its own controller. The casts hold because `start` in
    // the same row made that very type.
    struct Provider {
        const char *name;
        std::function<std::unique_ptr<ChatController>(PageClock *, FakeViewFactory &)> start;
        std::function<bool(const ChatController &)> loading;
        std::function<void(FakeChatView *)> ready;
        std::function<void(ChatController &)> retryButton;
    };
    const QString limitText = QStringLiteral("加载失败: 客服在 30 秒内没有启动");
    const Provider providers[] = {
        {"Crisp",
         [](PageClock *clock, FakeViewFactory &views) {
             auto c = std::make_unique<CrispChatController>(
                 CrispChatController::Setup{crispCustomer("s", std::nullopt, std::nullopt),
                                            QUrl("https://e.example/chat/embed/"),
                                            QUrl("https://c.example/l.js"),
                                            {}},
                 clock, views.factory());
             c->start();
             return c;
         },
         [](const ChatController &c) {
             return static_cast<const CrispChatController &>(c).state() == S::loading;
         },
         [](FakeChatView *view) {
             view->finishLoad();
             view->answerScript(kTrue);
         },
         [](ChatController &c) { static_cast<CrispChatController &>(c).retry(); }},
        {"Chatwoot",
         [](PageClock *clock, FakeViewFactory &views) {
             auto c = std::make_unique<ChatwootChatController>(
                 ChatwootChatController::Setup{"https://c.example", "tok", {}}, clock,
                 views.factory());
             c->start();
             return c;
         },
         [](const ChatController &c) {
             return static_cast<const ChatwootChatController &>(c).isLoading();
         },
         [](FakeChatView *view) { view->call("onChatwootReady"); },
         [](ChatController &c) { static_cast<ChatwootChatController &>(c).retry(); }},
        {"SaleSmartly",
         [](PageClock *clock, FakeViewFactory &views) {
             auto c = std::make_unique<SalesmartlyChatController>(QUrl("https://s.example/"),
                                                                  nullptr, clock, views.factory());
             c->start();
             return c;
         },
         [](const ChatController &c) {
             return static_cast<const SalesmartlyChatController &>(c).state() == S::loading;
         },
         [](FakeChatView *view) { view->finishLoad(); },
         [](ChatController &c) {
             // The retry must be named as the button's, or the count would not begin again.
             static_cast<SalesmartlyChatController &>(c).retry(
                 SalesmartlyChatController::RetryBy::button);
         }},
    };
    for (const Provider &provider : providers) {
        SCOPED_TRACE(provider.name);
        // A new clock and factory for each provider let the counts start at zero. Both are
        // declared before the chat, so they outlive it.
        FakePageClock clock;
        FakeViewFactory views;
        const std::unique_ptr<ChatController> chat = provider.start(&clock, views);
        ASSERT_EQ(views.count(), 1);
        // One millisecond before the limit, with a view that has reported nothing at all.
        clock.advance(29999);
        EXPECT_TRUE(provider.loading(*chat));
        clock.advance(1);
        EXPECT_FALSE(provider.loading(*chat));
        EXPECT_EQ(chat->errorMessage(), limitText);
        EXPECT_EQ(chat->retryButtonText(), QStringLiteral("重试 (2/3)"));
        // Here even Chatwoot gives up its view, which it keeps after a plain load error; reloading
        // a view that hangs would not help.
        EXPECT_EQ(chat->view(), nullptr) << "the hung view went";
        EXPECT_TRUE(views.last()->disposed);

        // The times for one provider: error at 30 s, automatic attempt at 32 s, second error at 62
        // s. A limit still counting from the first start would end the second attempt too early.
        clock.advance(2000);
        ASSERT_EQ(views.count(), 2) << "the automatic attempt makes a new view";
        EXPECT_TRUE(provider.loading(*chat));
        clock.advance(29999);
        EXPECT_TRUE(provider.loading(*chat)) << "its own limit, from its own start";
        clock.advance(1);
        EXPECT_EQ(chat->errorMessage(), limitText);
        EXPECT_EQ(chat->retryButtonText(), QStringLiteral("重试 (3/3)"));

        // The button is pressed while the next automatic attempt is still 4 s away. That attempt
        // falls due during the 10 s below and must leave the chat alone, which is why the views
        // still number three at the end.
        provider.retryButton(*chat);
        ASSERT_EQ(views.count(), 3);
        EXPECT_TRUE(provider.loading(*chat));
        clock.advance(10000);
        provider.ready(views.last());
        EXPECT_FALSE(provider.loading(*chat));
        clock.advance(60000);
        EXPECT_FALSE(provider.loading(*chat));
        EXPECT_FALSE(chat->errorMessage().has_value()) << "a started chat has no limit";
        EXPECT_EQ(views.count(), 3);
    }
}

TEST(ChatRuntimeTest, TheEngineCheckIsKeptUntilCleared) {
    test::FakeChatRuntime runtime;
    runtime.runtime = false;
    EXPECT_FALSE(test::runTask(runtime.isAvailable()));
    // The engine is there now, but the first answer was kept, even though it was a no. Only
    // clearCheck() makes the runtime look again.
    runtime.runtime = true;
    EXPECT_FALSE(test::runTask(runtime.isAvailable()));
    EXPECT_EQ(runtime.probes, 1);
    runtime.clearCheck();
    EXPECT_TRUE(test::runTask(runtime.isAvailable()));
    EXPECT_EQ(runtime.probes, 2);
}

// A plugin that cannot be mapped: the loads that wait together get one
// answer, the check says no, and the runtime does not try again.
TEST(ChatRuntimeTest, APluginThatCannotLoadAnswersEveryWaitingLoadOnce) {
    ChatRuntime runtime(QStringLiteral("/nonexistent/libtw_chat_webengine.so"));
    // Asking for the engine before any load reports null and starts nothing that the test would
    // have to wait for.
    EXPECT_EQ(runtime.loadedEngine(), nullptr);
    // Both loads are started before either is waited for, so the second one can join the first
    // instead of opening the plugin again.
    QCoro::Task<ChatEngine *> first = runtime.loadEngine();
    QCoro::Task<ChatEngine *> second = runtime.loadEngine();
    EXPECT_EQ(test::runTask(std::move(first)), nullptr);
    EXPECT_EQ(test::runTask(std::move(second)), nullptr);
    EXPECT_EQ(runtime.engine(), nullptr);
    EXPECT_FALSE(test::runTask(runtime.isAvailable()));
    // Without an engine, making a view yields null, so callers have to check for it.
    EXPECT_EQ(runtime.createView({}, {}, nullptr), nullptr);
}

} // namespace
} // namespace tw
