// The home page's subscription check end to end: a real HomePage over the
// app store, whose account states use the real panel client signed in to the
// panel stand-in as its demo account, and the real controller over the
// engine stand-in. The panel's answers are scripted through the stand-in's
// override route; the check's own delays run on a fake page clock, and only
// the sockets and the engine are waited for.

#include "pages/home/home_page.h"

#include "../../controller/controller_fixture.h"
#include "../../controller/harness_engine_manager.h"
#include "../../controller/harness_screens.h"
#include "../../panel/panel_standin_fixture.h"
#include "clash/clash_message.h"
#include "controller/subscription_address.h"
#include "l10n/app_localizations.h"
#include "manager/clash_manager.h"
#include "models/subscription_status.h"
#include "pages/home/home_overlays.h"
#include "pages/home/home_subscription_check.h"
#include "panel/api_service.h"
#include "providers/account_states.h"
#include "providers/derived_states.h"
#include "widgets/buttons.h"
#include "widgets/navigator.h"
#include "widgets/page_controller.h"
#include "widgets/transient_message.h"

#include "event_loop.h"
#include "fake_page_clock.h"
#include "log_capture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <memory>
#include <stdexcept>

namespace tw {
namespace {

using std::chrono::milliseconds;

const QString kSubscribePath = QStringLiteral("/api/v1/user/getSubscribe");
const QString kDownloadPath = QStringLiteral("/api/v1/client/subscribe");
// The first proxy group of the stand-in's subscription.
const QString kStandinGroup = QStringLiteral("节点选择");

// An hour ago, in the panel's seconds.
qint64 anHourAgo() {
    return QDateTime::currentSecsSinceEpoch() - 3600;
}

// A subscription answer of the panel with this plan, expiry and address.
QByteArray subscriptionAnswer(qint64 planId, const Json &expiredAt, const QString &url) {
    Json plan = Json(nullptr);
    if (planId != 0)
        plan = Json{{"id", planId}, {"name", "Standard"}};
    Json data = Json::object();
    data["plan_id"] = planId;
    data["expired_at"] = expiredAt;
    data["u"] = 0;
    data["d"] = 0;
    data["transfer_enable"] = 107374182400;
    data["plan"] = plan;
    data["subscribe_url"] = toStd(url);
    Json body = Json::object();
    body["data"] = data;
    return dumpJsonUtf8(body);
}

// Every transient message shown while it exists, in order (a newer message
// replaces the one shown, so the screen alone would keep only the last).
class MessageLog : public QObject {
public:
    static constexpr const char *kSeen = "messageLogSeen";

    MessageLog() { qApp->installEventFilter(this); }
    ~MessageLog() override { qApp->removeEventFilter(this); }

    QStringList texts() const {
        QStringList out;
        for (const TransientMessage &message : shown)
            out << message.text;
        return out;
    }

    QList<TransientMessage> shown;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // A message shows again with its page (a dialog's route hides the
        // page beneath): each counts once.
        if (event->type() == QEvent::Show)
            if (auto *view = qobject_cast<TransientMessageView *>(watched))
                if (!view->property(kSeen).toBool()) {
                    view->setProperty(kSeen, true);
                    shown.append(view->message());
                }
        return false;
    }
};

test::HarnessOptions withPanel(ApiService *api) {
    test::HarnessOptions options;
    options.api = api;
    return options;
}

// The demo account signed in, the controller over the engine stand-in and,
// once opened, the home page in a window of its own.
class StandinHome {
public:
    StandinHome()
        : harness(withPanel(&api)) {
        qputenv("TIDEWELL_REDUCED_MOTION", "1");
        test::PanelStandin &panel = test::PanelStandin::instance();
        panel.reset();
        api.updateBaseUrl(panel.api());
        test::run(api.login(panel.demoEmail(), panel.demoPassword()));
        const SubscribeResponse served = test::run(api.fetchSubscribeInfo());
        if (!served.data.subscribeUrl)
            throw std::runtime_error("the demo account has no subscription address");
        subscribeUrl = *served.data.subscribeUrl;
        m_fetchesBefore = int(panel.requests(kSubscribePath).size());
        setSubscriptionAddress(subscribeUrl);
        harness.ui.movePage = [this](int index, bool) { pages.jumpTo(index); };
    }
    ~StandinHome() {
        window.reset();
        test::drainEvents();
        qunsetenv("TIDEWELL_REDUCED_MOTION");
    }

    // What the controller knows of the panel when the account's subscription
    // names this address (as the app derives it).
    void setSubscriptionAddress(const QString &url) {
        SubscribeInfo info;
        info.subscribeUrl = url;
        harness.panel = panelAddressesOf(&api, nullptr, info);
    }

    // A profile "data" with a subscription address, stored and current.
    void storeUrlProfile() {
        harness.writeProfile(QStringLiteral("data"), test::smallProfile());
        Profile stored = Profile::normal(QStringLiteral("Stored"), subscribeUrl);
        stored.id = QStringLiteral("data");
        harness.store().profiles().setProfile(stored);
        harness.store().currentProfileId().set(stored.id);
    }

    // Shows the page on the second navigation item; the check starts after
    // its first frame.
    void open() {
        // What the engine was asked before (a stored profile made current)
        // is not the check's doing.
        harness.settle();
        harness.forgetEngineRequests();
        harness.store().currentPageLabel().set(navigationItems().at(1).label);
        window = std::make_unique<QWidget>();
        window->resize(1280, 800);
        navigator = new Navigator(window.get());
        navigator->setGeometry(window->rect());
        ScreenContext context = test::screensOf(harness);
        context.shell.pages = &pages;
        context.makeClock = [this](QObject *) -> PageClock * { return &clock; };
        page = new HomePage(context, true);
        navigator->setInitialPage(page);
        window->show();
        // The overlay is there from the very first frame.
        EXPECT_TRUE(page->overlay()->isVisible());
    }
    QList<NavigationItem> navigationItems() {
        return harness.store().derived().currentNavigationsState().get().value;
    }

    HomeSubscriptionCheck *check() const { return page->check(); }
    RetryDialog *retryDialog() const {
        auto *dialog = window->findChild<RetryDialog *>();
        return dialog && dialog->isVisible() ? dialog : nullptr;
    }

    // Waits until the running attempt is over (or asks whether to retry) and
    // the controller has finished what it started.
    void finishAttempt() {
        if (!test::waitUntil([this] { return !check()->isLoading() || retryDialog(); }))
            throw std::runtime_error("the subscription check did not finish its attempt");
        test::drainEvents(); // an invalid verdict lands after the frame
        harness.settle();
    }
    // Lets the pending retry fall due: nothing starts a moment before its
    // delay, the next attempt at it.
    void retryAfter(int delayMs) {
        ASSERT_NE(check()->pendingRetry(), 0u);
        clock.advance(delayMs - 1);
        EXPECT_FALSE(check()->isLoading()) << "a retry before its " << delayMs << " ms";
        clock.advance(1);
        EXPECT_TRUE(check()->isLoading()) << "no retry after " << delayMs << " ms";
        finishAttempt();
    }

    // The check's requests to the panel since the page opened.
    int subscriptionFetches() {
        return int(test::PanelStandin::instance().requests(kSubscribePath).size()) -
               m_fetchesBefore;
    }
    int downloads() { return int(test::PanelStandin::instance().requests(kDownloadPath).size()); }
    // The profiles the engine was given, in order.
    QStringList appliedProfiles() {
        QStringList ids;
        for (const Json &request : harness.engineRequests(QStringLiteral("updateConfig")))
            ids << QString::fromStdString(test::requestParams(request).value("profile-id", ""));
        return ids;
    }
    QStringList engineGroupNames() {
        QStringList names;
        for (const Group &group : harness.engineGroups())
            names << group.name;
        return names;
    }
    SubscriptionStatus status() { return harness.store().account().subscriptionStatus().get(); }
    bool hasProfileFile() const {
        return QFile::exists(QDir(harness.profilesDir()).filePath(QStringLiteral("data.yaml")));
    }

    ApiService api;
    test::ControllerHarness harness;
    // Applies a profile that becomes current, as in the app.
    ClashManager engineManager{test::engineManagerParts(harness)};
    PageController pages;
    test::FakePageClock clock;
    MessageLog messages;
    test::LogCapture logs;
    std::unique_ptr<QWidget> window;
    Navigator *navigator = nullptr;
    QPointer<HomePage> page;
    QString subscribeUrl;

private:
    int m_fetchesBefore = 0;
};

// What became of the profiles after the check.
enum class Outcome {
    imported,      // "data" downloaded from the subscription address, stored, applied
    appliedStored, // nothing downloaded; the stored profile applied
    deleted,       // nothing downloaded; "data" deleted
    untouched,     // nothing downloaded, stored or applied
};

void expectOutcome(StandinHome &home, Outcome outcome) {
    const QList<Profile> profiles = home.harness.store().config().profiles;
    switch (outcome) {
    case Outcome::imported:
        EXPECT_EQ(home.downloads(), 1);
        ASSERT_EQ(profiles.size(), 1);
        EXPECT_EQ(profiles[0].id, "data");
        EXPECT_EQ(profiles[0].url, home.subscribeUrl);
        EXPECT_EQ(home.harness.store().currentProfileId().get(), "data");
        EXPECT_TRUE(QString::fromUtf8(home.harness.readProfile("data")).contains(kStandinGroup));
        EXPECT_TRUE(home.appliedProfiles().contains("data"))
            << home.appliedProfiles().join(", ").toStdString();
        EXPECT_TRUE(home.engineGroupNames().contains(kStandinGroup));
        break;
    case Outcome::appliedStored:
        EXPECT_EQ(home.downloads(), 0);
        ASSERT_EQ(profiles.size(), 1);
        EXPECT_EQ(profiles[0].label, "Stored");
        EXPECT_EQ(home.harness.readProfile("data"), test::smallProfile());
        EXPECT_TRUE(home.appliedProfiles().contains("data"))
            << home.appliedProfiles().join(", ").toStdString();
        EXPECT_TRUE(home.engineGroupNames().contains("Proxies"));
        break;
    case Outcome::deleted:
        EXPECT_EQ(home.downloads(), 0);
        EXPECT_TRUE(profiles.isEmpty());
        EXPECT_FALSE(home.hasProfileFile());
        EXPECT_TRUE(home.appliedProfiles().filter("data").isEmpty());
        break;
    case Outcome::untouched:
        EXPECT_EQ(home.downloads(), 0);
        EXPECT_TRUE(profiles.isEmpty());
        EXPECT_TRUE(home.appliedProfiles().isEmpty())
            << home.appliedProfiles().join(", ").toStdString();
        break;
    }
}

TEST(HomeCheckStandinTest, TheFirstAnswerDecidesVerdictAndProfile) {
    const SubscriptionStatus valid{true, std::nullopt};
    const SubscriptionStatus expired{false, appLocalizations().planExpired()};
    const SubscriptionStatus noPlan{false, appLocalizations().noPlan()};
    const struct {
        const char *name;
        bool scripted; // false: the demo account as the panel serves it
        qint64 plan;
        Json expiry;
        bool storedUrlProfile;
        SubscriptionStatus status;
        Outcome outcome;
    } cases[] = {
        {"the demo account's plan", false, 0, nullptr, false, valid, Outcome::imported},
        {"a plan without expiry (null)", true, 1, nullptr, false, valid, Outcome::imported},
        {"a plan without expiry (0)", true, 1, 0, false, valid, Outcome::imported},
        {"plan 0, past expiry", true, 0, anHourAgo(), false, expired, Outcome::untouched},
        {"no plan", true, 0, nullptr, false, noPlan, Outcome::untouched},
        {"valid, a URL profile stored", false, 0, nullptr, true, valid, Outcome::appliedStored},
        {"plan 0, past expiry, a URL profile stored", true, 0, anHourAgo(), true, expired,
         Outcome::deleted},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        StandinHome home;
        if (c.scripted)
            test::PanelStandin::instance().script(
                kSubscribePath, 200, subscriptionAnswer(c.plan, c.expiry, home.subscribeUrl));
        if (c.storedUrlProfile)
            home.storeUrlProfile();
        home.open();
        home.finishAttempt();

        EXPECT_EQ(home.subscriptionFetches(), 1);
        EXPECT_EQ(home.status(), c.status);
        // The fetched subscription is published for every screen.
        const std::optional<SubscribeInfo> published =
            home.harness.store().account().subscribeInfo().get();
        ASSERT_TRUE(published.has_value());
        EXPECT_EQ(published->plan.id != 0, c.scripted ? c.plan != 0 : true);
        expectOutcome(home, c.outcome);
        // Not valid: the dashboard shows; valid: the page stays.
        EXPECT_EQ(home.harness.store().currentPageLabel().get(),
                  c.status.isValid ? home.navigationItems().at(1).label : PageLabel::dashboard);
        // A first attempt that worked says nothing and leaves nothing pending.
        EXPECT_TRUE(home.messages.shown.isEmpty())
            << home.messages.texts().join(QChar(10)).toStdString();
        EXPECT_FALSE(home.page->overlay()->isVisibleTo(home.page));
        EXPECT_EQ(home.check()->pendingRetry(), 0u);
    }
}

TEST(HomeCheckStandinTest, APanelThatFailsRecoversOnARetry) {
    const QString fetchFailed = QStringLiteral("获取节点信息失败");
    const QString badData = QStringLiteral("获取订阅信息失败，服务器返回异常数据");
    const struct {
        const char *name;
        // Scripts the failures (the home's subscription address given).
        std::function<void(StandinHome &home)> script;
        bool storedUrlProfile;
        QStringList retryMessages; // shown before the attempt that works
        // Each failed attempt logs a line with both.
        QString logPrefix;
        QString logReason;
        Outcome outcome;
    } cases[] = {
        {"500 with a message",
         [](StandinHome &) {
             test::PanelStandin::instance().scriptJson(kSubscribePath, 500,
                                                       Json{{"message", "服务暂不可用"}});
         },
         false,
         {fetchFailed + "，正在重试(1/3)..."},
         "Subscription check failed: ",
         "服务暂不可用",
         Outcome::imported},
        {"an HTML page twice",
         [](StandinHome &) {
             test::PanelStandin::instance().script(kSubscribePath, 200,
                                                   "<html><body>502 Bad Gateway</body></html>", 2);
         },
         false,
         {fetchFailed + "，正在重试(1/3)...", fetchFailed + "，正在重试(2/3)..."},
         "Subscription check failed: ",
         badData,
         Outcome::imported},
        {"a null subscription",
         [](StandinHome &) {
             test::PanelStandin::instance().scriptJson(kSubscribePath, 200,
                                                       Json{{"data", nullptr}});
         },
         false,
         {fetchFailed + "，正在重试(1/3)..."},
         "Subscription check failed: ",
         badData,
         Outcome::imported},
        // Offline at start: the stored profile serves at once, is never taken
        // for "no plan" and deleted, and the check goes on to judge.
        {"a subscription that is not an object, a URL profile stored",
         [](StandinHome &) {
             test::PanelStandin::instance().scriptJson(kSubscribePath, 200,
                                                       Json{{"data", "expired"}});
         },
         true,
         {fetchFailed + "，正在重试(1/3)..."},
         "Subscription check failed: ",
         badData,
         Outcome::appliedStored},
        // The address names a host the panel had before (nothing listens
        // there): the retry downloads from the panel's host in use.
        {"the import fails until the address moves",
         [](StandinHome &home) {
             QString moved = home.subscribeUrl;
             moved.replace(QStringLiteral("//127.0.0.1:"), QStringLiteral("//127.0.0.2:"));
             ASSERT_NE(moved, home.subscribeUrl);
             test::PanelStandin::instance().script(kSubscribePath, 200,
                                                   subscriptionAnswer(1, nullptr, moved), 2);
             home.setSubscriptionAddress(moved);
         },
         false,
         {appLocalizations().updateNodeSubscriptionError() + "，正在重试(1/3)..."},
         "Importing the subscription failed: ",
         "Connection refused",
         Outcome::imported},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        StandinHome home;
        c.script(home);
        if (c.storedUrlProfile)
            home.storeUrlProfile();
        home.open();
        home.finishAttempt();
        if (c.storedUrlProfile) {
            // Applied at once, kept, and the verdict still open.
            EXPECT_EQ(home.appliedProfiles(), QStringList{"data"});
            EXPECT_EQ(home.harness.store().config().profiles.size(), 1);
            EXPECT_EQ(home.status(), SubscriptionStatus{});
        }
        const int failures = int(c.retryMessages.size());
        for (int retry = 1; retry <= failures; ++retry) {
            SCOPED_TRACE(retry);
            EXPECT_EQ(home.messages.texts(), c.retryMessages.mid(0, retry));
            home.retryAfter(500 << (retry - 1));
        }

        EXPECT_EQ(home.status(), (SubscriptionStatus{true, std::nullopt}));
        expectOutcome(home, c.outcome);
        // The counted messages for 2 s; green for 3 s only after an import
        // that worked on a retry.
        QStringList expected = c.retryMessages;
        if (c.outcome == Outcome::imported)
            expected << QStringLiteral("在第%1次重试后成功更新订阅配置").arg(failures);
        EXPECT_EQ(home.messages.texts(), expected);
        for (int i = 0; i < home.messages.shown.size(); ++i) {
            const TransientMessage &shown = home.messages.shown[i];
            const bool success = i == failures;
            EXPECT_EQ(shown.duration, milliseconds(success ? 3000 : 2000)) << i;
            EXPECT_EQ(shown.colour,
                      success ? std::optional<QColor>(QColor(0xFF2E7D32)) : std::nullopt)
                << i;
        }
        EXPECT_EQ(home.logs.lines.filter(c.logPrefix).filter(c.logReason).size(), failures)
            << home.logs.lines.join(QChar(10)).toStdString();
        EXPECT_FALSE(home.page->overlay()->isVisibleTo(home.page));
        EXPECT_EQ(home.check()->pendingRetry(), 0u);
    }
}

TEST(HomeCheckStandinTest, FourFailedFetchesAskWhetherToRetry) {
    const struct {
        const char *name;
        bool retry;
    } cases[] = {{"Retry", true}, {"Cancel", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        StandinHome home;
        test::PanelStandin::instance().scriptJson(kSubscribePath, 500,
                                                  Json{{"message", "服务暂不可用"}}, 4);
        home.open();
        home.finishAttempt();
        for (const int delay : {500, 1000, 2000})
            home.retryAfter(delay);

        RetryDialog *dialog = home.retryDialog();
        ASSERT_NE(dialog, nullptr);
        QStringList labels;
        for (const QLabel *label : dialog->findChildren<QLabel *>())
            labels << label->text();
        EXPECT_TRUE(labels.contains("已重试 3/3 次")) << labels.join(" | ").toStdString();
        EXPECT_EQ(home.subscriptionFetches(), 4);
        EXPECT_EQ(home.messages.texts(), (QStringList{"获取节点信息失败，正在重试(1/3)...",
                                                      "获取节点信息失败，正在重试(2/3)...",
                                                      "获取节点信息失败，正在重试(3/3)..."}));
        // The attempt waits for the answer beneath its overlay (the dialog
        // shows a picture of the page).
        EXPECT_TRUE(home.page->overlay()->isVisibleTo(home.page));
        // The dashboard's notice waits while the check runs.
        EXPECT_TRUE(home.harness.store().account().homeCheckRunning().get());

        if (c.retry)
            dialog->retryButton()->click();
        else
            dialog->cancelButton()->click();
        home.finishAttempt();

        EXPECT_EQ(home.retryDialog(), nullptr);
        EXPECT_FALSE(home.page->overlay()->isVisibleTo(home.page));
        EXPECT_EQ(home.check()->pendingRetry(), 0u);
        EXPECT_FALSE(home.harness.store().account().homeCheckRunning().get());
        // No green message: a dialog's retry counts from 0 again.
        EXPECT_EQ(home.messages.shown.size(), 3);
        if (c.retry) {
            EXPECT_EQ(home.subscriptionFetches(), 5);
            EXPECT_EQ(home.status(), (SubscriptionStatus{true, std::nullopt}));
            expectOutcome(home, Outcome::imported);
        } else {
            EXPECT_EQ(home.subscriptionFetches(), 4);
            EXPECT_EQ(home.status(),
                      (SubscriptionStatus{false, appLocalizations().loadingFailedDesc()}));
            expectOutcome(home, Outcome::untouched);
        }
    }
}

TEST(HomeCheckStandinTest, TheVeilHidesTheOverlayWhileTheCheckGoesOn) {
    StandinHome home;
    // The panel's own answer, late.
    test::PanelStandin::instance().script(kSubscribePath, 200, {}, 1, 500, true);
    home.open();
    ASSERT_TRUE(test::waitUntil([&home] { return home.subscriptionFetches() == 1; }));
    LoadingOverlay *overlay = home.page->overlay();
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_FALSE(overlay->isVisibleTo(home.page));

    ASSERT_TRUE(
        test::waitUntil([&home] { return !home.harness.store().config().profiles.isEmpty(); }));
    home.harness.settle();
    EXPECT_EQ(home.status(), (SubscriptionStatus{true, std::nullopt}));
    expectOutcome(home, Outcome::imported);
    EXPECT_FALSE(overlay->isVisibleTo(home.page));
}

TEST(HomeCheckStandinTest, APageTornDownDoesNothingMore) {
    const struct {
        const char *name;
        bool midFetch; // else: with a retry pending
    } cases[] = {{"mid-fetch", true}, {"a retry pending", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        StandinHome home;
        test::PanelStandin &panel = test::PanelStandin::instance();
        home.storeUrlProfile();
        if (c.midFetch) {
            // An answer that would delete "data", were it still judged.
            panel.script(kSubscribePath, 200, subscriptionAnswer(0, anHourAgo(), home.subscribeUrl),
                         1, 500);
        } else {
            panel.scriptJson(kSubscribePath, 500, Json{{"message", "服务暂不可用"}});
        }
        home.open();
        if (c.midFetch) {
            ASSERT_TRUE(test::waitUntil([&home] { return home.subscriptionFetches() == 1; }));
        } else {
            home.finishAttempt();
            ASSERT_NE(home.check()->pendingRetry(), 0u);
        }
        const SubscriptionStatus before = home.status();
        const qsizetype messagesBefore = home.messages.shown.size();
        home.harness.forgetEngineRequests();

        home.window.reset();
        if (c.midFetch) {
            // The answer still reaches the account states, which outlive the page.
            ASSERT_TRUE(test::waitUntil([&home] {
                return home.harness.store().account().subscribeInfo().get().has_value();
            }));
        }
        home.clock.advance(5000);
        test::drainEvents();
        home.harness.settle();

        EXPECT_EQ(home.clock.pendingCount(), 0);
        EXPECT_EQ(home.subscriptionFetches(), 1);
        EXPECT_EQ(home.status(), before);
        EXPECT_EQ(home.messages.shown.size(), messagesBefore);
        EXPECT_EQ(home.harness.store().config().profiles.size(), 1);
        EXPECT_EQ(home.harness.readProfile("data"), test::smallProfile());
        EXPECT_TRUE(home.appliedProfiles().isEmpty())
            << home.appliedProfiles().join(", ").toStdString();
        EXPECT_EQ(home.downloads(), 0);
    }
}

} // namespace
} // namespace tw
