// The home page's subscription check over scripted hooks and a fake page
// clock: judging, the decision table, the failure path with its counted
// retries and the retry dialog, the import on a retry, the veil and a page
// torn down mid-fetch.

#include "pages/home/home_subscription_check.h"

#include "common/completer.h"
#include "l10n/app_localizations.h"
#include "widgets/transient_message.h"

#include "fake_page_clock.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QStringList>

#include <deque>
#include <memory>
#include <stdexcept>

namespace tw {
namespace {

using std::chrono::milliseconds;
// A whole number of seconds, so kNow / 1000 is exactly 1,800,000,000 and the tests can place an
// expiry one second either side of it with no rounding.
constexpr std::int64_t kNow = 1'800'000'000'000; // ms since the epoch

// expiredAt is in seconds, while the hook's clock gives milliseconds. Passing QString() as url
// yields an optional that holds an empty address, not an absent one; the no-address tests use that
// form.
SubscribeInfo subscription(qint64 planId, std::optional<qint64> expiredAt,
                           std::optional<QString> url = QStringLiteral("https://panel.test/s/1")) {
    SubscribeInfo info;
    info.plan.id = planId;
    info.expiredAt = expiredAt;
    info.subscribeUrl = std::move(url);
    return info;
}

// The id is overwritten after construction because the tests match on it: "data" is the id whose
// deletion they expect. An empty url makes what the table calls a file profile.
Profile profile(const QString &id, const QString &url) {
    Profile p = Profile::normal(std::nullopt, url);
    p.id = id;
    return p;
}

// One scripted answer of a hook: a value, a failure, or pending until the
// test completes it.
template <class T> struct Answer {
    // Dereferenced unchecked once pending and failure have been ruled out, so an answer with
    // neither of those must carry a value.
    std::optional<T> value;
    QString failure;
    // Takes precedence over the other two fields. It is shared because the hook pops the answer
    // from the queue while the test keeps its own handle to complete the fetch later.
    std::shared_ptr<Completer<T>> pending;
};

// Every hook writes to the one events list, so a test compares the order of effects across hooks,
// not just whether each happened. The hooks capture this, so a harness has to stay where it was
// built.
struct CheckHarness {
    // The members below already have their initial values when this body runs, so page and clock
    // are ready for makeCheck although they are declared later.
    CheckHarness() { makeCheck(); }

    void makeCheck() {
        HomeSubscriptionCheck::Hooks hooks;
        // QCoro tasks start running at once, and a hook that never suspends is finished when it
        // returns. That is why the tests can look at the result of a whole attempt straight after
        // start().
        hooks.fetchSubscribeInfo = [this]() -> QCoro::Task<SubscribeInfo> {
            events << "fetch";
            // An empty queue answers "offline". A test that scripts nothing therefore gets a
            // failure on each fetch, and one that scripts a single answer gets failures after it.
            Answer<SubscribeInfo> answer =
                fetches.empty() ? Answer<SubscribeInfo>{{}, "offline", nullptr} : fetches.front();
            if (!fetches.empty())
                fetches.pop_front();
            if (answer.pending) {
                // The task is a local of the coroutine, so it lives through the wait. After
                // resuming, nothing here reads the captured this, which matters when the check and
                // its hooks were deleted meanwhile.
                QCoro::Task<SubscribeInfo> waiting = answer.pending->future();
                co_return co_await waiting;
            }
            if (!answer.failure.isEmpty())
                throw std::runtime_error(answer.failure.toStdString());
            co_return *answer.value;
        };
        // Returns a copy of the current list on each call, so a profile added by the store hook is
        // seen the next time the check asks.
        hooks.profiles = [this] { return profiles; };
        hooks.applyProfileSilently = [this]() -> QCoro::Task<void> {
            events << "apply";
            if (applyFails)
                throw std::runtime_error("apply failed");
            co_return;
        };
        // The event is recorded before the failure is thrown, so failed downloads show up too. The
        // counter runs down: with downloadFailures = 1 the first call throws and the second
        // succeeds.
        hooks.download = [this](QString url) -> QCoro::Task<Profile> {
            events << "download " + url;
            if (downloadFailures > 0) {
                --downloadFailures;
                throw std::runtime_error("Exception: download failed");
            }
            co_return profile("data", url);
        };
        // Also appends to profiles, so a later attempt would find a URL profile and have no need
        // to import again.
        hooks.store = [this](Profile p) -> QCoro::Task<void> {
            events << "store " + p.id;
            profiles.append(p);
            co_return;
        };
        // Swaps the host visibly, so an event with moved.test proves that the address went through
        // this hook, and one with panel.test that it did not.
        hooks.retryAddress = [](const QString &url) {
            return QString(url).replace("panel.test", "moved.test");
        };
        // Only records the call: the profile stays in the list. The "Exception: " prefix in the
        // error is there for the log test, which expects the text without it.
        hooks.deleteProfile = [this](QString id) -> QCoro::Task<void> {
            events << "delete " + id;
            if (deleteFails)
                throw std::runtime_error("Exception: file busy");
            co_return;
        };
        hooks.setStatus = [this](const SubscriptionStatus &s) {
            events << "status";
            status = s;
        };
        hooks.showDashboard = [this] { events << "dashboard"; };
        // Deferred work is held until the test calls drawFrame(), which lets a test decide whether
        // a frame comes before or after some other step.
        hooks.afterFrame = [this](std::function<void()> action) {
            afterFrame.push_back(std::move(action));
        };
        hooks.showMessage = [this](const TransientMessage &m) {
            events << "message";
            messages.append(m);
        };
        // With no scripted answer left the dialog returns false, the same as Cancel.
        hooks.askRetry = [this](int retryCount, int maxRetries) -> QCoro::Task<bool> {
            events << QStringLiteral("dialog %1/%2").arg(retryCount).arg(maxRetries);
            co_return dialogAnswers.empty() ? false : takeAnswer();
        };
        hooks.nowMillis = [] { return kNow; };
        hooks.log = [this](const QString &line) { logs << line; };
        check = new HomeSubscriptionCheck(std::move(hooks), clock, &page);
        // Connected after construction, so only later changes are recorded. The overlay is already
        // on by then, and the first attempt thus shows "fetch" with no "overlay on" before it.
        QObject::connect(check, &HomeSubscriptionCheck::loadingChanged,
                         [this](bool on) { events << (on ? "overlay on" : "overlay off"); });
    }
    // Needs a non-empty queue; the askRetry hook checks that before calling.
    bool takeAnswer() {
        const bool answer = dialogAnswers.front();
        dialogAnswers.pop_front();
        return answer;
    }
    // The queue is moved out before it is run, so an action that asks for another frame lands in
    // the fresh list and waits for the next call instead of growing the vector being iterated.
    void drawFrame() {
        auto actions = std::move(afterFrame);
        afterFrame.clear();
        for (auto &action : actions)
            action();
    }
    QStringList messageTexts() const {
        QStringList texts;
        for (const TransientMessage &m : messages)
            texts << m.text;
        return texts;
    }

    QObject page;
    test::FakePageClock clock{&page};
    // Does not own the check. It turns null when a test deletes the check to play a page being
    // torn down.
    QPointer<HomeSubscriptionCheck> check;
    std::deque<Answer<SubscribeInfo>> fetches;
    std::deque<bool> dialogAnswers;
    QList<Profile> profiles;
    bool applyFails = false;
    bool deleteFails = false;
    int downloadFailures = 0;
    QStringList events;
    QStringList logs;
    QList<TransientMessage> messages;
    std::vector<std::function<void()>> afterFrame;
    // Empty until setStatus is called, which lets a test tell "no status given" from a negative
    // status.
    std::optional<SubscriptionStatus> status;
};

// The boundary is strict: an expiry equal to the current second is still valid, one second less is
// expired. An expiry of 0 counts as none rather than as 1970. Plan 0 is never valid, yet expired
// is reported on its own, so plan 0 with a past expiry gives false and true.
TEST(HomeCheckJudgeTest, PlanAndExpiry) {
    const qint64 nowSeconds = kNow / 1000;
    const struct {
        const char *name;
        qint64 plan;
        std::optional<qint64> expiry;
        bool valid;
        bool expired;
    } cases[] = {
        {"plan 0, past expiry", 0, nowSeconds - 100, false, true},
        {"plan 0, no expiry", 0, std::nullopt, false, false},
        {"plan 0, future expiry", 0, nowSeconds + 100, false, false},
        {"plan, expiry null", 7, std::nullopt, true, false},
        {"plan, expiry 0", 7, 0, true, false},
        {"plan, one second ahead", 7, nowSeconds + 1, true, false},
        {"plan, one second behind", 7, nowSeconds - 1, false, true},
        {"plan, this very second", 7, nowSeconds, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto verdict = HomeSubscriptionCheck::judge(subscription(c.plan, c.expiry), kNow);
        EXPECT_EQ(verdict.valid, c.valid);
        EXPECT_EQ(verdict.expired, c.expired);
    }
}

// Order is part of each expectation: a rejected subscription has its profile deleted before the
// overlay goes and the dashboard shows, while an accepted one sets its status before the apply or
// the download.
TEST(HomeCheckTest, DecisionTable) {
    const QString url = QStringLiteral("https://panel.test/s/1");
    const qint64 future = kNow / 1000 + 3600;
    const struct {
        const char *name;
        SubscribeInfo info;
        QList<Profile> profiles;
        QStringList expected; // events after "overlay on", "fetch"
        std::optional<SubscriptionStatus> status;
    } cases[] = {
        {"not valid, URL profile \"data\": deleted",
         subscription(0, std::nullopt),
         {profile("data", url)},
         {"delete data", "overlay off", "dashboard", "status"},
         SubscriptionStatus{false, appLocalizations().noPlan()}},
        {"not valid, URL profile under another id: nothing deleted",
         subscription(3, kNow / 1000 - 5),
         {profile("other", url)},
         {"overlay off", "dashboard", "status"},
         SubscriptionStatus{false, appLocalizations().planExpired()}},
        {"not valid, file profiles only: nothing deleted",
         subscription(0, std::nullopt),
         {profile("data", "")},
         {"overlay off", "dashboard", "status"},
         SubscriptionStatus{false, appLocalizations().noPlan()}},
        {"valid with a URL profile: applied, nothing downloaded",
         subscription(3, future),
         {profile("mine", url)},
         {"status", "apply", "overlay off"},
         SubscriptionStatus{true, std::nullopt}},
        {"valid, no URL profile: imported",
         subscription(3, future),
         {},
         {"status", "download " + url, "store data", "overlay off"},
         SubscriptionStatus{true, std::nullopt}},
        {"valid, no URL profile, no address: a retry",
         subscription(3, future, QString()),
         {},
         {"status", "message", "overlay off"},
         SubscriptionStatus{true, std::nullopt}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CheckHarness h;
        h.profiles = c.profiles;
        h.fetches.push_back({c.info, {}, nullptr});
        h.check->start();
        // Runs the work put off to the next frame before comparing. The clock is never advanced,
        // so the no-address row shows its first attempt only and its armed retry does not fire.
        h.drawFrame();
        // The overlay is on from the start: the first attempt finds it so.
        QStringList expected{"fetch"};
        expected << c.expected;
        EXPECT_EQ(h.events, expected);
        EXPECT_EQ(h.status, c.status);
        EXPECT_FALSE(h.check->isLoading());
    }
}

// No fetch is scripted, so all four fail: the first one and three retries. Each of the first three
// failures shows a message and arms the next delay; the fourth opens the dialog.
TEST(HomeCheckTest, FailedFetchesRetryWithCountedMessagesThenAsk) {
    CheckHarness h;
    h.dialogAnswers = {false};
    h.check->start();
    EXPECT_TRUE(h.check->isLoading() || h.events.contains("overlay off"));
    EXPECT_EQ(h.events, (QStringList{"fetch", "message", "overlay off"}));
    // 500, 1000 and 2000 ms.
    for (const int delay : {500, 1000, 2000}) {
        h.events.clear();
        // One millisecond short of the delay nothing may happen; the next millisecond must fire
        // the retry. This pins the delay exactly instead of merely bounding it.
        h.clock.advance(delay - 1);
        EXPECT_TRUE(h.events.isEmpty()) << delay;
        h.clock.advance(1);
        // Only the first two events are compared because the rest differ: the first two retries
        // end with a message, the third with the dialog.
        EXPECT_EQ(h.events.mid(0, 2), (QStringList{"overlay on", "fetch"})) << delay;
    }
    EXPECT_EQ(h.messageTexts(), (QStringList{"获取节点信息失败，正在重试(1/3)...",
                                             "获取节点信息失败，正在重试(2/3)...",
                                             "获取节点信息失败，正在重试(3/3)..."}));
    for (const TransientMessage &m : h.messages)
        EXPECT_EQ(m.duration, milliseconds(2000));
    // The fourth failure asks; Cancel gives up and says so.
    EXPECT_EQ(h.events,
              (QStringList{"overlay on", "fetch", "dialog 3/3", "overlay off", "status"}));
    EXPECT_EQ(h.status, (SubscriptionStatus{false, appLocalizations().loadingFailedDesc()}));
    // After Cancel no timer may be left, or the check would start again by itself.
    EXPECT_EQ(h.clock.pendingCount(), 0);
    EXPECT_EQ(HomeSubscriptionCheck::retryCountText(3, 3), "已重试 3/3 次");
}

TEST(HomeCheckTest, RetryFromTheDialogCountsFromZeroAgain) {
    CheckHarness h;
    h.dialogAnswers = {true, false};
    h.check->start();
    // 500 + 1000 + 2000 = 3500, one full round of retries. Each delay is armed while the clock is
    // already advancing, so a single advance has to fire timers set along the way.
    h.clock.advance(3500);
    ASSERT_TRUE(h.events.contains("dialog 3/3"));
    // The new attempt failed at once and armed retry 1/3 again.
    EXPECT_EQ(h.messageTexts().last(), "获取节点信息失败，正在重试(1/3)...");
    h.events.clear();
    h.clock.advance(3500);
    // Three fetches, not four: the first of the new round ran right after the dialog's answer,
    // during the previous advance and before the events were cleared.
    EXPECT_EQ(h.events.filter("fetch").size(), 3);
    EXPECT_TRUE(h.events.contains("dialog 3/3"));
}

// A failed fetch still applies the profile already stored, before the message appears. The retry
// that succeeds then sets the status and applies it a second time.
TEST(HomeCheckTest, OfflineStartAppliesTheStoredProfileAndKeepsChecking) {
    CheckHarness h;
    h.profiles = {profile("data", "https://panel.test/s/1")};
    h.fetches.push_back({{}, "offline", nullptr});
    h.fetches.push_back({subscription(3, std::nullopt), {}, nullptr});
    h.check->start();
    EXPECT_EQ(h.events, (QStringList{"fetch", "apply", "message", "overlay off"}));
    h.events.clear();
    h.clock.advance(500);
    EXPECT_EQ(h.events, (QStringList{"overlay on", "fetch", "status", "apply", "overlay off"}));
    EXPECT_EQ(h.status, (SubscriptionStatus{true, std::nullopt}));
}

TEST(HomeCheckTest, AnImportThatWorksOnARetrySaysSoInGreen) {
    CheckHarness h;
    h.downloadFailures = 1;
    const SubscribeInfo valid = subscription(3, std::nullopt);
    // Two answers are needed although only the download fails, because a retry repeats the whole
    // attempt, starting with the fetch.
    h.fetches = {{valid, {}, nullptr}, {valid, {}, nullptr}};
    h.check->start();
    EXPECT_EQ(h.messageTexts(),
              QStringList{appLocalizations().updateNodeSubscriptionError() + "，正在重试(1/3)..."});
    EXPECT_FALSE(h.logs.filter("download failed").isEmpty());
    h.clock.advance(500);
    // The retry downloads from the panel's host in use.
    EXPECT_TRUE(h.events.contains("download https://moved.test/s/1"));
    // The first message is the counted one from the failed attempt, the second reports the
    // success.
    ASSERT_EQ(h.messages.size(), 2);
    EXPECT_EQ(h.messages[1].text, "在第1次重试后成功更新订阅配置");
    EXPECT_EQ(h.messages[1].duration, milliseconds(3000));
    EXPECT_EQ(h.messages[1].colour, QColor(0xFF2E7D32));
}

// Four fetches are the first attempt plus three retries. Three messages announce those retries;
// the last attempt adds neither a message nor a dialog, unlike a failed fetch.
TEST(HomeCheckTest, NoAddressAfterTheLastRetryEndsQuietly) {
    CheckHarness h;
    const SubscribeInfo noAddress = subscription(3, std::nullopt, QString());
    for (int i = 0; i < 4; ++i)
        h.fetches.push_back({noAddress, {}, nullptr});
    h.check->start();
    h.clock.advance(3500);
    EXPECT_EQ(h.events.filter("fetch").size(), 4);
    EXPECT_EQ(h.messages.size(), 3);
    EXPECT_TRUE(h.events.filter("dialog").isEmpty());
    EXPECT_FALSE(h.check->isLoading());
}

TEST(HomeCheckTest, AFailedDeleteIsLogged) {
    CheckHarness h;
    h.deleteFails = true;
    h.profiles = {profile("data", "https://panel.test/s/1")};
    h.fetches.push_back({subscription(0, std::nullopt), {}, nullptr});
    h.check->start();
    // Compares whole log lines, so the line must carry the error without the "Exception: " prefix
    // that the hook throws.
    EXPECT_TRUE(h.logs.contains("删除订阅配置文件失败: data, 错误: file busy"))
        << h.logs.join('\n').toStdString();
}

TEST(HomeCheckTest, TheVeilHidesTheOverlayForThisAttemptOnly) {
    CheckHarness h;
    // Keeps the first fetch waiting, so start() returns mid-attempt with the overlay still on and
    // there is something to hide.
    auto pending = std::make_shared<Completer<SubscribeInfo>>();
    h.fetches.push_back({{}, {}, pending});
    h.check->start();
    EXPECT_TRUE(h.check->isLoading());
    h.check->hideOverlay();
    EXPECT_FALSE(h.check->isLoading());
    pending->completeError(std::make_exception_ptr(std::runtime_error("offline")));
    // Drops the events of the failed attempt, so the first one left belongs to the retry, which
    // has to turn the overlay on again.
    h.events.clear();
    h.clock.advance(500);
    EXPECT_EQ(h.events.first(), "overlay on");
}

TEST(HomeCheckTest, APageTornDownMidFetchDoesNothingMore) {
    CheckHarness h;
    auto pending = std::make_shared<Completer<SubscribeInfo>>();
    h.fetches.push_back({{}, {}, pending});
    h.check->start();
    h.events.clear();
    delete h.check.data();
    // Plan 0 is chosen because on a live page it would turn the overlay off, show the dashboard
    // and set a status. Silence here therefore means that the late answer was dropped.
    pending->complete(subscription(0, std::nullopt));
    // Gives any work left for the next frame its chance to run, so the empty event list covers
    // that path as well.
    h.drawFrame();
    EXPECT_TRUE(h.events.isEmpty()) << h.events.join(", ").toStdString();
    EXPECT_FALSE(h.status);
    EXPECT_EQ(h.clock.pendingCount(), 0);
}

// The check has ended only when nothing of it is to come: no retry, counted
// message or dialog (what the dashboard's notice waits for).
TEST(HomeCheckTest, ItEndsOnlyWhenNoRetryOrDialogIsToCome) {
    const SubscribeInfo valid = subscription(3, std::nullopt);
    {
        SCOPED_TRACE("a valid subscription imported at once");
        CheckHarness h;
        int ended = 0;
        // Connected before start(), since with hooks that never suspend the signal is emitted
        // before start() returns.
        QObject::connect(h.check, &HomeSubscriptionCheck::ended, [&] { ++ended; });
        h.fetches = {{valid, {}, nullptr}};
        h.check->start();
        EXPECT_EQ(ended, 1);
        EXPECT_TRUE(h.check->hasEnded());
    }
    {
        SCOPED_TRACE("an import that works on the retry");
        CheckHarness h;
        int ended = 0;
        QObject::connect(h.check, &HomeSubscriptionCheck::ended, [&] { ++ended; });
        h.downloadFailures = 1;
        h.fetches = {{valid, {}, nullptr}, {valid, {}, nullptr}};
        h.check->start();
        // The failed download has finished the attempt but not the check, as a retry waits for 500
        // ms.
        EXPECT_EQ(ended, 0) << "a retry is armed";
        h.clock.advance(500);
        EXPECT_EQ(ended, 1);
    }
    {
        SCOPED_TRACE("failures, the dialog's Retry, then Cancel");
        CheckHarness h;
        int ended = 0;
        QObject::connect(h.check, &HomeSubscriptionCheck::ended, [&] { ++ended; });
        auto pending = std::make_shared<Completer<SubscribeInfo>>();
        // Only the first fetch is pending. Once it fails the queue is empty, so all later fetches
        // fail as "offline" and both rounds run through to the dialog.
        h.fetches.push_back({{}, {}, pending});
        h.dialogAnswers = {true, false};
        h.check->start();
        h.check->hideOverlay();
        EXPECT_EQ(ended, 0) << "the veil hides the overlay, the attempt goes on";
        pending->completeError(std::make_exception_ptr(std::runtime_error("offline")));
        h.clock.advance(3500);
        ASSERT_TRUE(h.events.contains("dialog 3/3"));
        EXPECT_EQ(ended, 0) << "Retry starts over";
        h.clock.advance(3500);
        // Exactly one signal over two full rounds: the first dialog's Retry must not have emitted
        // it.
        EXPECT_EQ(ended, 1) << "Cancel gives up";
        EXPECT_FALSE(h.check->isLoading());
    }
}

TEST(HomeCheckTest, ATornDownPageCancelsItsRetry) {
    CheckHarness h;
    h.check->start();
    // Zero means that no retry is armed. Without this check the test could pass with nothing to
    // cancel.
    ASSERT_NE(h.check->pendingRetry(), 0u);
    delete h.check.data();
    EXPECT_EQ(h.clock.pendingCount(), 0);
    h.events.clear();
    // Well past the 500 ms of the armed retry, so a timer that survived the deletion would show up
    // as a "fetch" event.
    h.clock.advance(5000);
    EXPECT_TRUE(h.events.isEmpty());
}

} // namespace
} // namespace tw
