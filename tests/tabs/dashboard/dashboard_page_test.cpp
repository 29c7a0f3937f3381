// The dashboard end to end: a real DashboardTab over the app store, whose
// panel client is signed in to the panel stand-in as its demo account, the
// remote configuration from the stand-in, and the real controller over the
// engine stand-in. Panel answers are scripted through the stand-in's
// override route; the page's delays run on a fake page clock.
#include "screen_look.h"
#include "tabs/dashboard/dashboard_controller.h"
#include "tabs/dashboard/dashboard_tab.h"

#include "../../controller/controller_fixture.h"
#include "../../controller/harness_screens.h"
#include "../../panel/panel_standin_fixture.h"

#include "l10n/app_localizations.h"
#include "l10n/locale_id.h"
#include "l10n/message_lookup.h"
#include "l10n/toolkit_locale.h"
#include "models/color_schemes.h"
#include "models/subscription_status.h"
#include "models/traffic.h"
#include "pages/shop/plan_detail_page.h"
#include "pages/support/notice_page.h"
#include "panel/api_service.h"
#include "panel/config_service.h"
#include "panel/panel_settings.h"
#include "providers/account_states.h"
#include "providers/app_store.h"
#include "system/request.h"
#include "tabs/dashboard/banner_carousel.h"
#include "tabs/dashboard/campus_card.h"
#include "tabs/dashboard/campus_controller.h"
#include "tabs/dashboard/dashboard_support.h"
#include "tabs/dashboard/notice_dialog.h"
#include "tabs/dashboard/quick_controls.h"
#include "tabs/dashboard/server_selector.h"
#include "tabs/dashboard/start_button.h"
#include "tabs/dashboard/subscription_card.h"
#include "ui_support/color_ext.h"
#include "ui_support/readable_colour.h"
#include "widgets/busy_spinner.h"
#include "widgets/button_busy.h"
#include "widgets/buttons.h"
#include "widgets/card.h"
#include "widgets/context.h"
#include "widgets/dialogs.h"
#include "widgets/icons.h"
#include "widgets/info_header.h"
#include "widgets/load_state_view.h"
#include "widgets/message_label.h"
#include "widgets/modal_route.h"
#include "widgets/motion.h"
#include "widgets/navigator.h"
#include "widgets/sheets.h"
#include "widgets/switch.h"
#include "widgets/theme.h"
#include "widgets/tooltip_text.h"
#include "widgets/transient_message.h"

#include "accessible_walk.h"
#include "event_loop.h"
#include "fake_page_clock.h"
#include "paint_counter.h"
#include "process_wide_environment.h"
#include "rendered_contrast.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimeLine>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include <memory>
#include <utility>
#include <vector>

namespace tw {
namespace {

using namespace std::chrono_literals;

const auto *const kDashboardPageTestEnvironment = ::testing::AddGlobalTestEnvironment(
    new test::ProcessWideEnvironment<l10n::MessageLookup, ToolkitTranslations, Theme, Request>);

const QString kSubscribePath = QStringLiteral("/api/v1/user/getSubscribe");
const QString kInfoPath = QStringLiteral("/api/v1/user/info");
const QString kNoticePath = QStringLiteral("/api/v1/user/notice/fetch");

test::HarnessOptions withPanel(ApiService *api) {
    test::HarnessOptions options;
    options.api = api;
    return options;
}

QByteArray subscription(qint64 planId, qint64 expiresInSeconds, qint64 resetDay = 9) {
    Json data = Json::object();
    data["plan_id"] = planId;
    data["expired_at"] = QDateTime::currentSecsSinceEpoch() + expiresInSeconds;
    data["u"] = 0;
    data["d"] = 1073741824;
    data["transfer_enable"] = 107374182400;
    data["plan"] = Json{{"id", planId}, {"name", "Standard"}};
    data["reset_day"] = resetDay;
    return dumpJsonUtf8(Json{{"data", data}});
}

class DashboardPage : public ::testing::Test {
protected:
    DashboardPage()
        : harness(withPanel(&api)) {
        qputenv("TIDEWELL_REDUCED_MOTION", "1");
        AppLocalizations::load(LocaleId{"en", {}, std::nullopt});
        test::PanelStandin &panel = test::PanelStandin::instance();
        panel.reset();
        api.updateBaseUrl(panel.api());
        test::run(api.login(panel.demoEmail(), panel.demoPassword()));
        PanelSettings settings;
        settings.configSources = {panel.base() + QStringLiteral("/config.json")};
        config.setSettings(settings);
    }
    ~DashboardPage() override {
        window.reset();
        test::drainEvents();
        qunsetenv("TIDEWELL_REDUCED_MOTION");
    }

    void open(int width = 1280) {
        harness.store().currentPageLabel().set(PageLabel::dashboard);
        window = std::make_unique<QWidget>();
        window->resize(width, 800);
        navigator = new Navigator(window.get());
        navigator->setGeometry(window->rect());
        if (!dashboard)
            dashboard = std::make_unique<DashboardController>(context());
        page = new DashboardTab(context(), sheetMemory, *dashboard);
        navigator->setInitialPage(page);
        window->show();
        test::drainEvents();
    }
    // The page 400 px wide in the kit's style with its quick-options drawer
    // open and its backdrops drawn.
    void openNarrowDrawer() {
        theme().install();
        open(400);
        page->showFeaturesDrawer();
        test::drainEvents();
        for (Route *route : navigator->routes())
            if (auto *modal = qobject_cast<ModalRoute *>(route))
                modal->finishBackdrop();
        test::drainEvents();
    }
    // The page's context: the harness's, the stand-in's panel client and
    // configuration, and this fixture's clock for every wait.
    ScreenContext context() {
        ScreenContext screens = test::screensOf(harness);
        screens.api = &api;
        screens.config = &config;
        screens.clock = &clock;
        screens.makeClock = [this](QObject *) -> PageClock * { return &clock; };
        return screens;
    }
    // The plan detail pages open in the window, by plan.
    QList<qint64> openedPlans() const {
        QList<qint64> plans;
        for (const PlanDetailPage *plan : window->findChildren<PlanDetailPage *>())
            plans << plan->plan().id;
        return plans;
    }
    int noticeOpens() const { return int(window->findChildren<NoticePage *>().size()); }
    SubscriptionCard *card() const { return page->subscriptionCard(); }
    void waitForCard() {
        ASSERT_TRUE(test::waitUntil(
            [this] { return card()->stateView()->state() != LoadStateView::State::loading; }));
    }
    // A current profile applied and a valid subscription: the dashboard
    // shows its card, selector and connect button.
    void readyToConnect() {
        harness.addCurrentProfile(test::smallProfile());
        test::run(harness.controller().applyProfile());
        harness.store().init().set(true);
        harness.store().account().subscriptionStatus().set(SubscriptionStatus{true, std::nullopt});
    }
    // The dashboard alone in a window of `size`, its navigator over
    // `pageArea`, shown once its card has loaded. `beforePage` adds what
    // comes before the page in the window (and in the Tab order).
    void showAlone(const QSize &size, const QRect &pageArea,
                   const std::function<void(QWidget *)> &beforePage = {}) {
        harness.store().currentPageLabel().set(PageLabel::dashboard);
        window = std::make_unique<QWidget>();
        window->resize(size);
        if (beforePage)
            beforePage(window.get());
        navigator = new Navigator(window.get());
        navigator->setGeometry(pageArea);
        if (!dashboard)
            dashboard = std::make_unique<DashboardController>(context());
        page = new DashboardTab(context(), sheetMemory, *dashboard);
        navigator->setInitialPage(page);
        window->show();
        QApplication::setActiveWindow(window.get());
        test::drainEvents();
        waitForCard();
    }
    QString message() const {
        const TransientMessageView *view = TransientMessageView::current();
        return view ? view->text() : QString();
    }
    // Ends the home check: the chosen notice pops half a second later, not
    // before. `pops` counts the page's pops so far (none yet).
    void endTheCheckAndExpectOnePop(const int &pops) {
        harness.store().account().homeCheckRunning().set(false);
        test::drainEvents();
        clock.advance(499);
        EXPECT_EQ(pops, 0);
        clock.advance(1);
        EXPECT_EQ(pops, 1);
    }

    ApiService api;
    ConfigService config{&api};
    test::ControllerHarness harness;
    test::FakePageClock clock;
    ServerSheetMemory sheetMemory;
    // The app keeps one for every dashboard it builds.
    std::unique_ptr<DashboardController> dashboard;
    std::unique_ptr<QWidget> window;
    Navigator *navigator = nullptr;
    DashboardTab *page = nullptr;
};

TEST_F(DashboardPage, TheCardShowsTheDemoAccountAndRecoversFromAFailure) {
    open();
    waitForCard();
    ASSERT_EQ(card()->stateView()->state(), LoadStateView::State::content);
    const QString email = test::PanelStandin::instance().demoEmail();
    EXPECT_EQ(card()->emailText(), email);
    EXPECT_EQ(harness.store().account().userInfo().get()->email, email) << "published";
    card()->eyeButton()->click();
    EXPECT_EQ(card()->emailText(), dashboard::maskEmail(email));

    test::PanelStandin::instance().script(kInfoPath, 500, R"({"message":"down"})");
    card()->refreshData();
    waitForCard();
    EXPECT_EQ(card()->stateView()->state(), LoadStateView::State::error);
    EXPECT_EQ(card()->stateView()->errorText(), "Failed to load user info");
    EXPECT_EQ(harness.store().account().userInfo().get()->email, email) << "kept";
    card()->stateView()->retryButton()->click();
    waitForCard();
    EXPECT_EQ(card()->stateView()->state(), LoadStateView::State::content);
}

TEST_F(DashboardPage, RenewOpensThePlanDetailOrSaysWhyNot) {
    test::PanelStandin &panel = test::PanelStandin::instance();
    panel.script(kSubscribePath, 200, subscription(1, 3 * 86400 + 3600), -1);
    open();
    waitForCard();
    QPushButton *action = card()->actionButton();
    ASSERT_TRUE(action->isVisibleTo(card()));
    EXPECT_EQ(action->text(), "Remaining 3 days, renew now");
    EXPECT_EQ(card()->resetText(), "") << "expiring soon: no reset line";
    action->click();
    ASSERT_TRUE(test::waitUntil([this] { return !openedPlans().isEmpty(); }));
    EXPECT_EQ(openedPlans(), QList<qint64>{1});

    panel.script(QStringLiteral("/api/v1/user/plan/fetch"), 500, R"({"message":"no plan"})");
    action->click();
    ASSERT_TRUE(
        test::waitUntil([this] { return message().startsWith("Failed to get plan info: "); }));
    EXPECT_EQ(openedPlans().size(), 1);
}

// The card's counted lines are whole sentences in the form of their count.
TEST_F(DashboardPage, TheCardCountsTheDaysInTheLanguageShown) {
    test::PanelStandin &panel = test::PanelStandin::instance();
    const struct {
        const char *locale;
        qint64 expiresInDays;
        qint64 resetDay;
        const char *reset;  // empty: no reset line while the plan runs out
        const char *action; // empty: no button
    } cases[] = {
        {"ru", 40, 21, "Трафик сбросится через 21 день", ""},
        {"ru", 40, 22, "Трафик сбросится через 22 дня", ""},
        {"ru", 1, 9, "", "Остался 1 день, продлите"},
        {"ru", 2, 9, "", "Осталось 2 дня, продлите"},
        {"fa", 3, 9, "", "باقی\u200Cمانده 3 روز، تمدید کنید"},
        {"ko", 3, 9, "", "남은 기간 3일, 지금 갱신"},
        {"en", 40, 1, "Traffic will reset in 1 day", ""},
        {"en", 1, 9, "", "Remaining 1 day, renew now"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.expiresInDays));
        AppLocalizations::load(*LocaleId::fromString(QString::fromLatin1(c.locale)));
        panel.script(kSubscribePath, 200,
                     subscription(1, c.expiresInDays * 86400 + 3600, c.resetDay), -1);
        open();
        waitForCard();
        EXPECT_EQ(card()->resetText(), QString::fromUtf8(c.reset));
        const QPushButton *action = card()->actionButton();
        EXPECT_EQ(action->isVisibleTo(card()) ? action->text() : QString(),
                  QString::fromUtf8(c.action));
        window.reset();
        test::drainEvents();
    }
}

TEST_F(DashboardPage, ANoticePopsOnceHalfASecondAfterTheCheck) {
    open();
    ASSERT_TRUE(test::waitUntil([this] { return page->noticeShown(); }));
    NoticeDialog *popped = nullptr;
    QObject::connect(page, &DashboardTab::noticePopped,
                     [&](NoticeDialog *dialog) { popped = dialog; });
    clock.advance(499);
    EXPECT_EQ(popped, nullptr);
    clock.advance(1);
    ASSERT_NE(popped, nullptr);
    EXPECT_EQ(popped->title(), QString::fromUtf8("年终优惠"));
    EXPECT_FALSE(popped->view()->isHtml());
    // The text, which takes the focus, reads as the notice it shows.
    EXPECT_EQ(popped->view()->accessibleName(), popped->title());

    // Back on the dashboard: no second popup, but the banners load again.
    const auto noticeFetches = test::PanelStandin::instance().requests(kNoticePath).size();
    harness.store().currentPageLabel().set(PageLabel::plans);
    harness.store().currentPageLabel().set(PageLabel::dashboard);
    test::drainEvents();
    EXPECT_EQ(test::PanelStandin::instance().requests(kNoticePath).size(), noticeFetches);

    page->noticeButton()->click();
    test::drainEvents();
    EXPECT_EQ(noticeOpens(), 1) << "the notice centre";
    EXPECT_EQ(page->actions().size(), 2);
}

// The notice never covers the home check (its overlay, counted retries or
// retry dialog): it waits until the check has ended, then pops 500 ms later.
// It pops once per sign-in: the dashboard of a new home page after a payment
// does not pop it again, the next sign-in does.
TEST_F(DashboardPage, TheNoticeWaitsForTheHomeCheckAndPopsOncePerSignIn) {
    AccountStates &account = harness.store().account();
    account.homeCheckRunning().set(true);
    open();
    ASSERT_TRUE(test::waitUntil([this] { return page->noticeShown(); }));
    int pops = 0;
    QObject::connect(page, &DashboardTab::noticePopped, [&](NoticeDialog *) { ++pops; });
    clock.advance(5000);
    test::drainEvents();
    EXPECT_EQ(pops, 0) << "over the check";
    endTheCheckAndExpectOnePop(pops);

    // A payment returns to "/home": a new home page, a new dashboard.
    test::PanelStandin &panel = test::PanelStandin::instance();
    const auto noticeFetches = panel.requests(kNoticePath).size();
    window.reset();
    test::drainEvents();
    open();
    int popsAgain = 0;
    QObject::connect(page, &DashboardTab::noticePopped, [&](NoticeDialog *) { ++popsAgain; });
    ASSERT_TRUE(test::waitUntil([&] { return page->banners()->items().size() == 2; }));
    clock.advance(1000);
    test::drainEvents();
    EXPECT_EQ(popsAgain, 0);
    EXPECT_EQ(panel.requests(kNoticePath).size(), noticeFetches);

    // Signing in again starts a new sign-in.
    test::run(api.login(panel.demoEmail(), panel.demoPassword()));
    EXPECT_FALSE(account.noticeShown().get());
    EXPECT_FALSE(account.homeCheckRunning().get());
}

// A message on screen when the half second is over (the home check's green
// "updated after retry", 3 s) is not covered: the notice waits until it has
// gone, and until a message that replaced it meanwhile has gone too.
TEST_F(DashboardPage, TheNoticeWaitsForTheMessageOnScreen) {
    ManualAnimationClock animations;
    harness.store().account().homeCheckRunning().set(true);
    open();
    ASSERT_TRUE(test::waitUntil([this] { return page->noticeShown(); }));
    int pops = 0;
    QObject::connect(page, &DashboardTab::noticePopped, [&](NoticeDialog *) { ++pops; });
    const auto showMessage = [&](const char *text) {
        showTransientMessage(page, {.text = QString::fromLatin1(text),
                                    .duration = 3000ms,
                                    .colour = QColor::fromRgba(0xFF4CAF50)});
        animations.advance(0);
    };
    // Time on the animation clock; a message that has ended is deleted.
    const auto passes = [&](int ms) {
        animations.advance(ms);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        test::drainEvents();
    };
    showMessage("updated after the first retry");
    harness.store().account().homeCheckRunning().set(false);
    test::drainEvents();
    clock.advance(500);
    passes(1000);
    EXPECT_EQ(pops, 0) << "over the message";
    showMessage("a newer message");
    passes(1000);
    EXPECT_EQ(pops, 0) << "the first has gone, the newer one stays";
    EXPECT_EQ(message(), QStringLiteral("a newer message"));
    passes(1900);
    EXPECT_EQ(pops, 0);
    passes(200);
    EXPECT_EQ(message(), QString());
    EXPECT_EQ(pops, 1) << "once the newer one has gone";
    clock.advance(1000);
    passes(1000);
    EXPECT_EQ(pops, 1);
}

// The notice waits in the dashboard's controller, which the app keeps, not in
// a page: a dashboard that goes before it pops (a home page built again while
// the check runs, or within the half second after) leaves it to the next.
TEST_F(DashboardPage, ANoticeOutlivesTheDashboardThatChoseIt) {
    AccountStates &account = harness.store().account();
    for (const bool goesInTheHalfSecond : {false, true}) {
        SCOPED_TRACE(goesInTheHalfSecond ? "in the half second" : "during the check");
        test::run(api.login(test::PanelStandin::instance().demoEmail(),
                            test::PanelStandin::instance().demoPassword()));
        account.homeCheckRunning().set(true);
        open();
        ASSERT_TRUE(test::waitUntil([this] { return page->noticeShown(); }));
        if (goesInTheHalfSecond) {
            account.homeCheckRunning().set(false);
            test::drainEvents();
            clock.advance(200);
        }
        window.reset();
        test::drainEvents();
        clock.advance(1000);

        open();
        int pops = 0;
        QObject::connect(page, &DashboardTab::noticePopped, [&](NoticeDialog *) { ++pops; });
        endTheCheckAndExpectOnePop(pops);
        clock.advance(1000);
        EXPECT_EQ(pops, 1) << "once";
        window.reset();
        test::drainEvents();
    }
}

// The connect button is on the first screen without scrolling at the default
// window (900x600: the page gets 504 px under the window header and the app
// bar) and a narrow one (400x760: 599 px over the bottom bar), and Tab reaches
// it within three presses from what comes before the page.
TEST_F(DashboardPage, TheConnectButtonIsOnTheFirstScreenAndEarlyInTheTabOrder) {
    readyToConnect();
    const struct {
        int width;
        int height;
    } areas[] = {{820, 504}, {400, 599}};
    for (const auto &area : areas) {
        SCOPED_TRACE(area.width);
        QPushButton *before = nullptr;
        showAlone(QSize(area.width, area.height + 40), QRect(0, 40, area.width, area.height),
                  [&before](QWidget *window) {
                      before = new QPushButton(QStringLiteral("before"), window);
                      before->setGeometry(0, 0, 80, 40);
                  });
        test::drainEvents();

        StartButton *start = page->startButton();
        ASSERT_TRUE(start->isVisible());
        const QRect shown(page->mapTo(window.get(), QPoint(0, 0)), page->size());
        const QRect button(start->mapTo(window.get(), QPoint(0, 0)), start->size());
        EXPECT_TRUE(shown.contains(button))
            << button.y() << "+" << button.height() << " in " << shown.y() << "+" << shown.height();

        before->setFocus();
        int presses = 0;
        while (presses < 3 && QApplication::focusWidget() != start) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ++presses;
        }
        EXPECT_EQ(QApplication::focusWidget(), start)
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                            : "nothing");
        window.reset();
        test::drainEvents();
    }
}

// The first screen, in the kit's style, at the default window (900x600: the
// page 820x504 under the title bar and the app bar, beside the rail) and a
// narrow tall one (400x760: 400x599 between the app bar and the bottom bar):
// the connect button, the whole subscription card and the selector with the
// node in use are in sight without scrolling, in English and in Persian. A
// page under 700 px high has no room for the banners: they give way first
// and come back when the page grows. With TIDEWELL_DASHBOARD_SCREENSHOTS set
// each first screen is saved there.
TEST_F(DashboardPage, TheFirstScreenHoldsTheButtonTheCardAndTheSelector) {
    readyToConnect();
    const struct {
        QSize window;
        QRect page;
    } screens[] = {{{900, 600}, {80, 96, 820, 504}}, {{400, 760}, {0, 96, 400, 599}}};
    for (const test::ScreenLook &look : {test::kScreenLooks[0], test::kScreenLooks[2]}) {
        test::applyScreenLook(look);
        for (const auto &screen : screens) {
            const QString name = QStringLiteral("dashboard_first_%1_%2x%3.png")
                                     .arg(QString::fromLatin1(look.name))
                                     .arg(screen.window.width())
                                     .arg(screen.window.height());
            SCOPED_TRACE(name.toStdString());
            harness.store().viewWidth().set(screen.window.width());
            showAlone(screen.window, screen.page);
            ASSERT_TRUE(test::waitUntil([&] { return !page->banners()->items().isEmpty(); }));
            clock.advance(500); // the notice pops; the customer closes it
            while (navigator->canPop()) {
                navigator->pop();
                test::drainEvents();
            }
            test::drainEvents();

            const auto *scroll = page->findChild<QScrollArea *>();
            ASSERT_TRUE(scroll);
            EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);
            const QWidget *viewport = scroll->viewport();
            const QRect seen(viewport->mapTo(window.get(), QPoint()), viewport->size());
            const QRect shown(page->mapTo(window.get(), QPoint()), page->size());
            const auto inSight = [&](const QWidget *widget, const QRect &within) {
                const QRect at(widget->mapTo(window.get(), QPoint()), widget->size());
                EXPECT_TRUE(widget->isVisible()) << widget->metaObject()->className();
                EXPECT_TRUE(within.contains(at))
                    << widget->metaObject()->className() << " at " << at.y() << "+" << at.height()
                    << " in " << within.y() << "+" << within.height();
            };
            inSight(page->startButton(), shown);
            inSight(page->subscriptionCard(), seen);
            inSight(page->serverSelector(), seen);
            EXPECT_FALSE(page->banners()->isVisible()) << "under 700 px the banners give way";
            test::saveScreenshot(*window, test::screenshotFolder("TIDEWELL_DASHBOARD_SCREENSHOTS"),
                                 name);

            // Given the height, the banners come back.
            window->resize(screen.window.width(), 900);
            navigator->setGeometry(screen.page.adjusted(0, 0, 0, 900 - screen.window.height()));
            test::drainEvents();
            EXPECT_TRUE(page->banners()->isVisible()) << "a page 800 px high";
            window.reset();
            test::drainEvents();
        }
    }
    test::resetScreenLook();
}

TEST_F(DashboardPage, NoNoticeIsFetchedWhenTheConfigurationSaysNo) {
    test::PanelStandin &panel = test::PanelStandin::instance();
    const QString base = panel.base();
    // The stand-in's own configuration with the popup switched off.
    QByteArray body =
        QByteArray(R"({"notice":0,"exchange":1,"TrafficDetails":1,"OnlineTicket":1,)") +
        R"("hosts":[")" + base.toUtf8() + R"("],"Carousel":[],"campusHosts":[],)" +
        R"("host_source":")" + base.toUtf8() + R"(/","Customer":"","crisp":"",)" +
        R"("InviteLink":"","UpdateUrl":"","Authentication":""})";
    panel.script(QStringLiteral("/config.json"), 200, body, -1);
    open();
    test::drainEvents();
    ASSERT_TRUE(test::waitUntil([&] { return panel.requests("/config.json").size() >= 2; }));
    test::drainEvents();
    EXPECT_TRUE(panel.requests(kNoticePath).empty());
    EXPECT_FALSE(page->noticeShown());
    EXPECT_FALSE(page->banners()->isVisible()) << "an empty banner list hides the carousel";
}

TEST_F(DashboardPage, BannersLoadFromTheStandinAndFitTheBox) {
    open(432);
    // The demo account's notice covers the narrow page, and a covered
    // carousel does not turn: the customer closes it.
    QObject::connect(page, &DashboardTab::noticePopped, page, [](NoticeDialog *dialog) {
        QPointer<NoticeDialog> guard(dialog);
        QTimer::singleShot(0, [guard] {
            if (guard)
                guard->closeButton()->click();
        });
    });
    BannerCarousel *banners = page->banners();
    ASSERT_TRUE(test::waitUntil([&] { return banners->items().size() == 2; }));
    EXPECT_TRUE(banners->isVisible());
    clock.advance(300); // the rest preload
    const QString first = banners->items().at(0).carouselImages;
    const QString second = banners->items().at(1).carouselImages;
    ASSERT_TRUE(
        test::waitUntil([&] { return banners->hasImage(first) && banners->hasImage(second); }));
    EXPECT_EQ(banners->fitOf(first), dashboard::BannerFit::cover);
    EXPECT_EQ(banners->fitOf(second), dashboard::BannerFit::fitWidth);
    const int fetches = banners->fetchesStarted();
    EXPECT_EQ(fetches, 2) << "one fetch per address";

    // Turning: every 5 s, held while focused; the arrows turn by hand.
    clock.advance(500); // the notice pops, and the customer closes it
    test::drainEvents();
    ASSERT_TRUE(banners->isVisible());
    banners->clearFocus(); // where the closed notice handed it back
    clock.advance(5000);
    EXPECT_EQ(banners->currentIndex(), 1);
    banners->setFocus();
    clock.advance(10000);
    EXPECT_EQ(banners->currentIndex(), 1) << "paused while focused";
    QTest::keyClick(banners, Qt::Key_Right);
    EXPECT_EQ(banners->currentIndex(), 0);
    EXPECT_EQ(banners->fetchesStarted(), fetches);

    // Hidden (the window in the tray), nothing turns and nothing waits on a
    // timer: neither the banners nor the connect button's breathing.
    banners->clearFocus();
    window->hide();
    clock.advance(20000);
    EXPECT_EQ(banners->currentIndex(), 0);
    EXPECT_EQ(clock.pendingCount(), 0);
    EXPECT_FALSE(page->startButton()->breathingTimer()->isActive());
    window->show();
    clock.advance(5000);
    EXPECT_EQ(banners->currentIndex(), 1) << "shown again, it turns again";

    // A frame of a turn repaints the banner alone, not the page beneath it.
    test::drainEvents();
    auto *slide = banners->findChild<QTimeLine *>();
    ASSERT_TRUE(slide);
    EXPECT_GE(slide->updateInterval(), 41) << "twenty-four frames a second at most";
    test::PaintCounter onBanner(banners);
    test::PaintCounter onColumn(banners->parentWidget());
    test::PaintCounter onPage(page);
    slide->start();
    for (const int ms : {100, 200, 300, 400, 500}) {
        slide->setCurrentTime(ms);
        QApplication::processEvents();
    }
    EXPECT_GE(onBanner.paints, 3);
    EXPECT_EQ(onColumn.paints, 0);
    EXPECT_EQ(onPage.paints, 0);
    // What the frames left on screen is the banner as a whole repaint draws
    // it: the fill, the banner's copy and the corners leave no stale pixel.
    const auto onScreen = [&] {
        return window->screen()
            ->grabWindow(window->winId(), banners->mapTo(window.get(), QPoint()).x(),
                         banners->mapTo(window.get(), QPoint()).y(), banners->width(),
                         banners->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    EXPECT_EQ(onScreen(), banners->grab().toImage().convertToFormat(QImage::Format_RGB32))
        << "mid-turn";
    // The slide's ends, where the banner moves by under a pixel a frame,
    // draw no frame of their own.
    const int paintsBefore = onBanner.paints;
    for (const int ms : {995, 996, 997, 998, 999}) {
        slide->setCurrentTime(ms);
        QApplication::processEvents();
    }
    EXPECT_LE(onBanner.paints - paintsBefore, 1);
    // Hidden while a turn runs, the turn lands and no frame is left waiting.
    slide->setCurrentTime(300);
    window->hide();
    EXPECT_NE(slide->state(), QTimeLine::Running);
    window->show();
    QApplication::processEvents();
    EXPECT_EQ(onScreen(), banners->grab().toImage().convertToFormat(QImage::Format_RGB32))
        << "landed";
}

// The traffic figures change once a second: each repaints alone, over the
// page beneath it as it is, and the tiles and the column are not repainted.
TEST_F(DashboardPage, TheTrafficFiguresRepaintAlone) {
    open(1280);
    waitForCard();
    BannerCarousel *banners = page->banners();
    ASSERT_TRUE(test::waitUntil([&] {
        return banners->items().size() == 2 &&
               banners->hasImage(banners->items()[0].carouselImages);
    })) << "the page has settled";
    test::drainEvents();
    TrafficUsage *traffic = page->trafficUsage();
    const QString before = traffic->uploadText();
    test::PaintCounter onTraffic(traffic);
    test::PaintCounter onColumn(traffic->parentWidget());
    harness.store().totalTraffic().set(Traffic(1536, 3 * 1024 * 1024));
    test::drainEvents();
    EXPECT_NE(traffic->uploadText(), before);
    EXPECT_EQ(onTraffic.paints, 0);
    EXPECT_EQ(onColumn.paints, 0);
    const QPoint at = traffic->mapTo(window.get(), QPoint());
    const QImage onScreen =
        window->screen()
            ->grabWindow(window->winId(), at.x(), at.y(), traffic->width(), traffic->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    const QImage whole =
        window->grab(QRect(at, traffic->size())).toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(onScreen, whole);
}

// The dashboard's texts sit at the start edge whatever they hold: an address,
// a plan name in Chinese or a figure in a Persian window sits at the right.
TEST(DashboardTextLabel, SitsAtTheStartEdgeWhateverTheText) {
    const QString texts[] = {QStringLiteral("demo@tidewell.test"), QString::fromUtf8("标准套餐"),
                             QStringLiteral("0 B"), QString::fromUtf8("مصرف‌شده")};
    for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        for (const QString &text : texts) {
            SCOPED_TRACE(text.toStdString() + (direction == Qt::RightToLeft ? " rtl" : " ltr"));
            QWidget row;
            row.setLayoutDirection(direction);
            row.resize(400, 40);
            auto *layout = new QHBoxLayout(&row);
            layout->setContentsMargins(0, 0, 0, 0);
            QLabel *label = dashboard::textLabel(text, textTheme(&row).bodyMedium, &row);
            dashboard::setLabelColor(label, Qt::black);
            layout->addWidget(label, 1);
            const QImage image = row.grab().toImage();
            int left = image.width();
            int right = -1;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qGray(image.pixel(x, y)) < 128) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
            ASSERT_GE(right, 0) << "the text is drawn";
            if (direction == Qt::RightToLeft)
                EXPECT_GT(left, 200) << "at the right edge";
            else
                EXPECT_LT(right, 200) << "at the left edge";
        }
    }
}

// The icons and the main card's background follow a change of theme while
// the page lives (colours taken once stayed light in a dark window).
TEST_F(DashboardPage, ItsColoursFollowAChangeOfTheme) {
    const auto schemeOf = [](Brightness brightness) {
        return ColorScheme::fromSeed(QColor::fromRgba(ColorSchemes::kDefaultSeed), brightness);
    };
    theme().setColorScheme(schemeOf(Brightness::light));
    open();
    QWidget row;
    QLabel *icon =
        dashboard::iconLabel(QStringLiteral("person"), dashboard::onSurfaceColour, 20, &row);
    // The icon's strongest ink is its colour.
    const auto ink = [](const QLabel *label) {
        const QImage image = label->pixmap().toImage();
        QColor best(0, 0, 0, 0);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (const QColor c = image.pixelColor(x, y); c.alpha() > best.alpha())
                    best = c;
        return best.rgb();
    };
    auto *card = page->findChild<QFrame *>(QStringLiteral("dashboardMainCard"));
    ASSERT_NE(card, nullptr);
    for (Brightness brightness : {Brightness::dark, Brightness::light}) {
        const ColorScheme scheme = schemeOf(brightness);
        theme().setColorScheme(scheme);
        EXPECT_TRUE(card->styleSheet().contains(scheme.surfaceContainerLow.name()))
            << card->styleSheet().toStdString();
        EXPECT_EQ(ink(icon), scheme.onSurface.rgb());
    }
}

// Each message shows in its own type's colour, whatever came before it (a
// style sheet on the strip kept the first message's text colour).
TEST(SheetStatusStrip, EachMessageTakesItsTypesColour) {
    SheetStatusStrip strip;
    strip.resize(400, 40);
    const struct {
        int type;
        QRgb colour;
    } cases[] = {
        {3, 0xFF2196F3}, {1, 0xFF4CAF50}, {2, 0xFFF44336}, {0, 0xFF2196F3}, {1, 0xFF4CAF50}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        strip.showMessage(SheetMessage{QStringLiteral("message %1").arg(c.type), c.type});
        EXPECT_EQ(strip.textLabel()->text(), QStringLiteral("message %1").arg(c.type));
        EXPECT_EQ(strip.accessibleName(), QStringLiteral("message %1").arg(c.type));
        strip.ensurePolished();
        strip.textLabel()->ensurePolished();
        EXPECT_EQ(strip.textLabel()->palette().color(QPalette::WindowText).rgba(), c.colour);
    }
}

// "In progress" turns a spinner in the icon's place; it stands still once
// another message replaces it, while the strip is hidden, and under reduced
// motion.
TEST(SheetStatusStrip, InProgressShowsTheKitsSpinner) {
    QWidget window;
    auto *strip = new SheetStatusStrip(&window);
    window.resize(400, 60);
    strip->resize(400, 40);
    window.show();
    test::drainEvents();
    strip->showMessage(SheetMessage{QStringLiteral("renewing"), 3});
    EXPECT_TRUE(strip->spinner()->isVisible());
    EXPECT_FALSE(strip->iconView()->isVisible());
    EXPECT_TRUE(strip->spinner()->isTurning());
    strip->hide();
    EXPECT_FALSE(strip->spinner()->isTurning()) << "hidden, it stands still";
    strip->show();
    EXPECT_TRUE(strip->spinner()->isTurning());
    strip->showMessage(SheetMessage{QStringLiteral("done"), 1});
    EXPECT_FALSE(strip->spinner()->isVisible());
    EXPECT_FALSE(strip->spinner()->isTurning());
    EXPECT_TRUE(strip->iconView()->isVisible());

    qputenv("TIDEWELL_REDUCED_MOTION", "1");
    strip->showMessage(SheetMessage{QStringLiteral("renewing"), 3});
    EXPECT_TRUE(strip->spinner()->isVisible());
    EXPECT_FALSE(strip->spinner()->isTurning()) << "reduced motion";
    qunsetenv("TIDEWELL_REDUCED_MOTION");
}

// The server sheet's renewal is the controller's: one at a time, whichever
// sheet presses it, and it says how it went in the status strip of the sheet
// open at the time (a sheet opened while it runs shows it running).
TEST_F(DashboardPage, TheRenewalRunsOnceAtATimeAndSaysWhyItFailed) {
    open();
    waitForCard();
    test::PanelStandin::instance().script(kSubscribePath, 500, R"({"message":"down"})");
    auto first = dashboard->renew();
    auto second = dashboard->renew();
    const DashboardController::State &state = dashboard->state();
    EXPECT_TRUE(state.renewing);
    ASSERT_TRUE(state.sheetMessage);
    EXPECT_EQ(state.sheetMessage->type, 3);
    EXPECT_EQ(state.sheetMessagesShown, 1) << "the second press is refused";
    auto *sheet = new ServerSheet(*dashboard, nullptr, window.get());
    ASSERT_TRUE(sheet->message());
    EXPECT_EQ(sheet->message()->type, 3);
    EXPECT_TRUE(ButtonBusy::refusesPresses(sheet->renewButton()));

    test::run(std::move(first));
    test::run(std::move(second));
    EXPECT_FALSE(state.renewing);
    ASSERT_TRUE(sheet->message());
    EXPECT_EQ(sheet->message()->type, 2);
    EXPECT_EQ(sheet->message()->message, QString::fromUtf8("获取订阅信息失败: down"));
    EXPECT_FALSE(ButtonBusy::refusesPresses(sheet->renewButton()));
}

// The server sheet is the draggable bottom sheet on wide and narrow windows
// alike, opening at 0.85 of the height.
TEST_F(DashboardPage, TheServerSheetIsABottomSheetAtEveryWidth) {
    harness.store().account().subscriptionStatus().set(SubscriptionStatus{true, std::nullopt});
    for (const int width : {1280, 390}) {
        SCOPED_TRACE(width);
        open(width);
        while (navigator->canPop()) {
            navigator->pop();
            test::drainEvents();
        }
        page->serverSelector()->onTapped();
        test::drainEvents();
        ASSERT_TRUE(page->serverSelector()->openSheet());
        auto *route = qobject_cast<BottomSheetRoute *>(navigator->topRoute());
        ASSERT_TRUE(route) << "a bottom sheet";
        EXPECT_DOUBLE_EQ(route->share(), 0.85);
        EXPECT_TRUE(route->content()->isAncestorOf(page->serverSelector()->openSheet()));
        page->serverSelector()->openSheet()->closeButton()->click();
        test::drainEvents();
        window.reset();
        test::drainEvents();
    }
}

TEST_F(DashboardPage, TheSelectorFollowsTheSubscriptionVerdict) {
    open();
    ServerSelector *selector = page->serverSelector();
    harness.store().account().subscriptionStatus().set(
        SubscriptionStatus{false, QStringLiteral("Plan expired")});
    EXPECT_EQ(selector->lineText(), "Plan expired");
    selector->onTapped();
    const TransientMessageView *view = TransientMessageView::current();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->text(), "Plan expired");
    EXPECT_EQ(view->message().duration, 3000ms);
    EXPECT_FALSE(page->startButton()->isVisibleTo(page)) << "no connect button";

    harness.store().account().subscriptionStatus().set(SubscriptionStatus{true, std::nullopt});
    EXPECT_EQ(selector->lineText(), "Click to update nodes");
}

TEST_F(DashboardPage, ConnectingThroughTheEngineStandin) {
    harness.addCurrentProfile(test::smallProfile());
    test::run(harness.controller().applyProfile());
    harness.store().init().set(true);
    harness.store().account().subscriptionStatus().set(SubscriptionStatus{true, std::nullopt});
    open();
    StartButton *start = page->startButton();
    ASSERT_TRUE(start->isVisibleTo(page));
    start->click();
    EXPECT_EQ(start->phase(), StartButton::Phase::connecting);
    ASSERT_TRUE(test::waitUntil([&] { return start->phase() == StartButton::Phase::connected; }));
    EXPECT_TRUE(harness.store().runTime().get().has_value());
    EXPECT_TRUE(harness.store().config().networkProps.systemProxy);
    start->click();
    ASSERT_TRUE(test::waitUntil([&] { return start->phase() == StartButton::Phase::stopped; }));
    EXPECT_FALSE(harness.store().runTime().get().has_value());
}

// Campus mode over the stand-ins: enabling merges the campus lines and keeps
// the customer's entry for a campus domain to give back; disabling restores
// exactly the customer's hosts; a configuration that can't be fetched
// changes nothing and says why.
TEST_F(DashboardPage, CampusModeKeepsTheCustomersHosts) {
    harness.store().patchClashConfig().updateState([](const ClashConfig &config) {
        ClashConfig next = config;
        next.dns.useHosts = false;
        next.hosts = {{"own.example", "10.0.0.1"}, {"portal.campus.test", "192.168.1.1"}};
        return std::optional<ClashConfig>(next);
    });
    const auto customer = harness.store().config().patchClashConfig.hosts;
    window = std::make_unique<QWidget>();
    window->resize(800, 600);
    navigator = new Navigator(window.get());
    navigator->setGeometry(window->rect());
    auto *campus = new CampusCard(context(), clock);
    navigator->setInitialPage(campus);
    window->show();
    const auto dialogText = [&] {
        QStringList texts;
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (AlertDialog *dialog : window->findChildren<AlertDialog *>())
            if (dialog->isVisible())
                texts << dialog->accessibleName();
        return texts.join('|');
    };

    test::PanelStandin::instance().script(QStringLiteral("/config.json"), 500, "down", -1);
    test::run(campus->enable());
    test::drainEvents();
    EXPECT_TRUE(dialogText().contains("Failed to enable Campus Network Mode: "))
        << dialogText().toStdString();
    EXPECT_FALSE(campus->isOn());
    EXPECT_EQ(harness.store().config().patchClashConfig.hosts, customer);
    clock.advance(2000); // the result closes itself
    test::drainEvents();
    EXPECT_EQ(dialogText(), "");

    test::PanelStandin::instance().reset();
    test::run(api.login(test::PanelStandin::instance().demoEmail(),
                        test::PanelStandin::instance().demoPassword()));
    test::run(campus->enable());
    test::drainEvents();
    EXPECT_TRUE(campus->isOn());
    const auto merged = harness.store().config().patchClashConfig.hosts;
    EXPECT_EQ(merged.value("portal.campus.test"), "10.10.0.1");
    EXPECT_EQ(merged.value("auth.campus.test"), "10.10.0.2");
    EXPECT_EQ(merged.value("own.example"), "10.0.0.1");
    EXPECT_EQ(dialogText(), "Campus Network Mode enabled and active");
    clock.advance(2000);

    test::run(campus->disable());
    test::drainEvents();
    EXPECT_FALSE(campus->isOn());
    EXPECT_EQ(harness.store().config().patchClashConfig.hosts, customer)
        << "the customer's own entry for a campus domain comes back";
    EXPECT_TRUE(dialogText().contains("Campus Network Mode disabled and active"))
        << dialogText().toStdString();
    clock.advance(2000);
}

// In the 400 px drawer the campus card's title ("Campus Network Mode") is too
// long for one line of its card: it wraps, and the card is high enough for
// both lines and its switch.
TEST_F(DashboardPage, TheCampusTitleWrapsInTheNarrowDrawer) {
    openNarrowDrawer();
    auto *campus = window->findChild<CampusCard *>();
    ASSERT_NE(campus, nullptr);
    TooltipText *title = campus->findChild<InfoHeader *>()->label();
    EXPECT_EQ(title->text(), appLocalizations().campusnetworkmode());
    ASSERT_GT(title->measuredWidth(), title->width()) << "one line is too short";
    const int wrapped = title->heightForWidth(title->width());
    EXPECT_GT(wrapped, title->sizeHint().height()) << "a second line";
    EXPECT_GE(title->height(), wrapped) << "both lines shown";
    const QWidget *control = campus->findChild<Switch *>();
    ASSERT_NE(control, nullptr);
    const QRect inCard(control->mapTo(campus, QPoint(0, 0)), control->size());
    EXPECT_TRUE(campus->rect().contains(inCard)) << "the switch stays inside";
    EXPECT_GE(inCard.top(), title->mapTo(campus, QPoint(0, 0)).y() + title->height());
}

// The quick-options drawer brings its own header (tinted with the primary
// colour, a dashboard icon, the title and a close button; no second bar).
TEST_F(DashboardPage, TheDrawerHasItsTintedHeader) {
    openNarrowDrawer();
    ASSERT_NE(page->drawer(), nullptr);
    auto *header = page->drawer()->findChild<QWidget *>(QStringLiteral("drawerHeader"));
    ASSERT_NE(header, nullptr);
    QStringList titles;
    for (const QLabel *label : window->findChildren<QLabel *>())
        if (label->isVisible() && label->text() == appLocalizations().feature())
            titles << label->text();
    EXPECT_EQ(titles.size(), 1) << "one title";
    const ColorScheme &scheme = colorScheme(page);
    const QImage picture = header->grab().toImage();
    const QColor corner = picture.pixelColor(2, 2);
    const QColor surface = scheme.surface;
    const QColor primary = scheme.primary;
    const auto tinted = [&](int s, int p) { return int(std::lround(s + (p - s) * 0.08)); };
    EXPECT_NEAR(corner.red(), tinted(surface.red(), primary.red()), 3);
    EXPECT_NEAR(corner.green(), tinted(surface.green(), primary.green()), 3);
    EXPECT_NEAR(corner.blue(), tinted(surface.blue(), primary.blue()), 3);
    bool dashboardIcon = false;
    const QImage wanted =
        materialIcon(QStringLiteral("dashboard"), primary).pixmap(24, 24).toImage();
    for (const QLabel *label : header->findChildren<QLabel *>())
        if (!label->pixmap().isNull() && label->pixmap().toImage() == wanted)
            dashboardIcon = true;
    EXPECT_TRUE(dashboardIcon);

    IconButton *close = nullptr;
    for (IconButton *button : header->findChildren<IconButton *>())
        close = button;
    ASSERT_NE(close, nullptr);
    close->click();
    test::drainEvents();
    EXPECT_FALSE(navigator->canPop());
}

// The question before campus mode: titled with the mode, the note in bold
// red so that it is not read past, and red that reads on the dialog in every
// scheme (the failures' red itself gives 3:1 on the light dialog), measured
// as drawn.
TEST(CampusConfirm, TheNoteIsBoldRedAndReadsOnTheDialog) {
    const QColor seed = QColor::fromRgba(ColorSchemes::kDefaultSeed);
    const ColorScheme dark = ColorScheme::fromSeed(seed, Brightness::dark);
    const std::vector<std::pair<const char *, ColorScheme>> schemes{
        {"light", ColorScheme::fromSeed(seed, Brightness::light)},
        {"dark", dark},
        {"pure black", toPureBlack(dark, true)}};
    for (const auto &[name, scheme] : schemes) {
        theme().setColorScheme(scheme);
        std::unique_ptr<AlertDialog> dialog(makeCampusConfirmDialog());
        const auto *note = dialog->findChild<MessageLabel *>();
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->message(), appLocalizations().pleasenote());
        EXPECT_TRUE(note->font().bold());
        const QColor ink = note->palette().color(QPalette::WindowText);
        EXPECT_NEAR(lchFromColor(ink).hue, lchFromColor(QColor::fromRgba(kCampusNoteColour)).hue,
                    12.0)
            << name << ": still the failures' red";
        dialog->resize(dialog->sizeHint());
        dialog->show();
        test::drainEvents();
        const QImage shot = dialog->grab().toImage();
        const QRect noteArea(note->mapTo(dialog.get(), QPoint(0, 0)), note->size());
        EXPECT_GE(test::renderedContrast(shot, noteArea, scheme.surfaceContainerHigh),
                  requiredContrast(TextSize::normal))
            << name;
        QStringList labels;
        for (const QLabel *label : dialog->findChildren<QLabel *>())
            labels << label->text();
        EXPECT_TRUE(labels.contains(appLocalizations().campusnetworkmode()))
            << labels.join(" | ").toStdString();
    }
    test::resetScreenLook();
}

// Campus mode's controller over the stand-ins, its dialogs recorded: each
// step's progress and the outcome, what is kept in the preferences, a run
// at a time, and a run that goes on when its card (and controller) went.
class CampusMode : public DashboardPage {
protected:
    CampusMode() {
        harness.store().patchClashConfig().updateState([](const ClashConfig &config) {
            ClashConfig next = config;
            next.dns.useHosts = false;
            next.hosts = {{"own.example", "10.0.0.1"}, {"portal.campus.test", "192.168.1.1"}};
            return std::optional<ClashConfig>(next);
        });
        customer = harness.store().config().patchClashConfig.hosts;
        controller = std::make_unique<CampusController>(context());
    }
    CampusController::Dialogs dialogs() {
        CampusController::Dialogs shown;
        shown.confirm = [this]() -> QCoro::Task<std::optional<bool>> {
            steps << QStringLiteral("confirm");
            co_return confirmAnswer;
        };
        shown.showProgress = [this](const QString &text) -> std::function<void()> {
            steps << text;
            ++progressOpen;
            if (duringProgress)
                std::exchange(duringProgress, {})();
            return [this] { --progressOpen; };
        };
        shown.showResult = [this](const QString &text, bool error) {
            results << (error ? QStringLiteral("error: ") : QString()) + text;
        };
        return shown;
    }
    std::optional<QString> keptRecord() {
        return test::run(
            harness.preferences().getString(QString::fromLatin1(CampusController::kRecordKey)));
    }
    OrderedMap<QString, QString> hosts() { return harness.store().config().patchClashConfig.hosts; }

    OrderedMap<QString, QString> customer;
    std::unique_ptr<CampusController> controller;
    std::optional<bool> confirmAnswer = true;
    // Runs inside the first progress dialog shown next.
    std::function<void()> duringProgress;
    QStringList steps;
    QStringList results;
    int progressOpen = 0;
};

TEST_F(CampusMode, EnablingAndDisablingStepByStep) {
    const AppLocalizations &l = appLocalizations();
    test::run(controller->switchTo(true, dialogs()));
    EXPECT_EQ(steps, (QStringList{"confirm", l.enablecampusnetwork(), l.campusnetworklaunched()}));
    EXPECT_EQ(results, QStringList{l.enableandtakeeffect()});
    EXPECT_EQ(progressOpen, 0) << "every progress dialog closed";
    EXPECT_TRUE(controller->isOn());
    EXPECT_FALSE(controller->state().running);
    EXPECT_EQ(hosts().value("portal.campus.test"), "10.10.0.1");
    EXPECT_EQ(hosts().value("own.example"), "10.0.0.1");
    EXPECT_TRUE(keptRecord().has_value()) << "what enabling changed is kept";

    steps.clear();
    results.clear();
    test::run(controller->switchTo(false, dialogs()));
    EXPECT_EQ(steps, (QStringList{l.turnoffcampusmode(), l.campusmodeoff()})) << "no question";
    EXPECT_EQ(results, QStringList{l.campusmodeoffsuccess()});
    EXPECT_EQ(progressOpen, 0);
    EXPECT_FALSE(controller->isOn());
    EXPECT_EQ(hosts(), customer) << "the customer's own entry comes back";
    EXPECT_FALSE(keptRecord().has_value());
}

TEST_F(CampusMode, AFailureBeforeTheRestartChangesNothing) {
    const AppLocalizations &l = appLocalizations();
    // The stand-in's own configuration without campus lines.
    const QByteArray base = test::PanelStandin::instance().base().toUtf8();
    const QByteArray noLines =
        QByteArray(R"({"notice":0,"exchange":1,"TrafficDetails":1,"OnlineTicket":1,)") +
        R"("hosts":[")" + base + R"("],"Carousel":[],"campusHosts":[],)" + R"("host_source":")" +
        base + R"(/","Customer":"","crisp":"",)" +
        R"("InviteLink":"","UpdateUrl":"","Authentication":""})";
    const struct {
        const char *what;
        int status;
        QByteArray body;
        QString result;
    } cases[] = {
        {"configuration down", 500, "down", QStringLiteral("error: ") + l.enablefailed() + ": "},
        {"no campus lines", 200, noLines, QStringLiteral("error: ") + l.noFoundSubscription()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        test::PanelStandin::instance().reset();
        test::PanelStandin::instance().script(QStringLiteral("/config.json"), c.status, c.body, -1);
        results.clear();
        test::run(controller->enable(dialogs()));
        ASSERT_EQ(results.size(), 1);
        EXPECT_TRUE(results.first().startsWith(c.result)) << results.first().toStdString();
        EXPECT_EQ(progressOpen, 0);
        EXPECT_FALSE(controller->isOn());
        EXPECT_FALSE(controller->state().running);
        EXPECT_EQ(hosts(), customer);
        EXPECT_FALSE(keptRecord().has_value());
    }
}

TEST_F(CampusMode, OneRunAtATimeAndOnlyAfterYes) {
    confirmAnswer = false;
    test::run(controller->switchTo(true, dialogs()));
    confirmAnswer = std::nullopt; // the question dismissed
    test::run(controller->switchTo(true, dialogs()));
    EXPECT_EQ(steps, (QStringList{"confirm", "confirm"}));
    EXPECT_FALSE(controller->isOn());

    // A switch while enabling runs is not taken.
    steps.clear();
    confirmAnswer = true;
    duringProgress = [this] {
        EXPECT_TRUE(controller->state().running);
        test::run(controller->switchTo(false, dialogs()));
    };
    test::run(controller->switchTo(true, dialogs()));
    EXPECT_FALSE(steps.contains(appLocalizations().turnoffcampusmode()))
        << steps.join('|').toStdString();
    EXPECT_TRUE(controller->isOn());
}

TEST_F(CampusMode, ARunGoesOnWhenItsCardIsGone) {
    QCoro::Task<void> running = controller->enable(dialogs());
    controller.reset(); // the drawer closed
    test::run(std::move(running));
    EXPECT_TRUE(hosts().contains("auth.campus.test")) << "the mode took effect";
    EXPECT_TRUE(keptRecord().has_value());
    EXPECT_EQ(progressOpen, 0) << "the last progress closed";
    EXPECT_TRUE(results.isEmpty()) << "nobody to tell";
}

// Screenshots for the eye (build/screenshots/dashboard_*.png): stopped,
// connecting, connected and failed, the server sheet, the drawer and a
// notice, wide and narrow, in light, dark and Persian.
// Every control of the dashboard, its server sheet and its drawer that a
// screen reader can act on has a name (what it does or is, not a state or a
// count), in every language, renamed on a language switch.
TEST_F(DashboardPage, EveryActionableControlIsNamedInEveryLanguage) {
    harness.store().init().set(true);
    harness.store().account().subscriptionStatus().set(SubscriptionStatus{true, std::nullopt});
    open(1280);
    waitForCard();
    clock.advance(500);
    ASSERT_TRUE(test::waitUntil([&] { return page->banners()->items().size() == 2; }));
    while (navigator->canPop()) {
        navigator->pop();
        test::drainEvents();
    }
    const auto walk = [&](const char *what) {
        for (const LocaleId &locale : supportedLocales()) {
            applyToolkitLocale(locale);
            QCoreApplication::postEvent(qApp, new QEvent(QEvent::LanguageChange));
            test::drainEvents();
            const std::string where = std::string(what) + " " + locale.textForm().toStdString();
            EXPECT_EQ(test::unnamedActionableControls(window.get()), QStringList()) << where;
            const QString banners = page->banners()->accessibleName();
            EXPECT_FALSE(banners.contains(u'/')) << where << ": " << banners.toStdString();
            if (ServerSheet *sheet = page->serverSelector()->openSheet()) {
                const AppLocalizations &l = appLocalizations();
                for (QWidget *button : sheet->findChildren<IconButton *>()) {
                    EXPECT_NE(button->accessibleName(), l.updateNodeSubscription()) << where;
                    EXPECT_NE(button->accessibleName(), l.testingNodeLatency()) << where;
                }
            }
        }
        applyToolkitLocale(LocaleId::fromString(QStringLiteral("en")));
        QCoreApplication::postEvent(qApp, new QEvent(QEvent::LanguageChange));
        test::drainEvents();
    };
    walk("dashboard");
    page->serverSelector()->onTapped();
    test::drainEvents();
    ASSERT_TRUE(page->serverSelector()->openSheet());
    walk("server sheet");
    while (navigator->canPop()) {
        navigator->pop();
        test::drainEvents();
    }
    page->showFeaturesDrawer();
    test::drainEvents();
    walk("drawer");
}

TEST_F(DashboardPage, Screenshots) {
    theme().install();
    const QString folder = test::binScreenshotFolder();
    QDir().mkpath(folder);
    const auto save = [&](const QString &name) {
        test::drainEvents();
        for (Route *route : navigator->routes())
            if (auto *modal = qobject_cast<ModalRoute *>(route))
                modal->finishBackdrop();
        test::drainEvents();
        window->grab().save(folder + QStringLiteral("/dashboard_") + name + QStringLiteral(".png"));
    };
    const auto closeRoutes = [&] {
        while (navigator->canPop()) {
            navigator->pop();
            test::drainEvents();
        }
    };
    harness.addCurrentProfile(test::smallProfile());
    test::run(harness.controller().applyProfile());
    harness.store().init().set(true);
    harness.store().account().subscriptionStatus().set(SubscriptionStatus{true, std::nullopt});
    for (const test::ScreenLook &look : test::kScreenLooks) {
        test::applyScreenLook(look);
        for (const int width : {1280, 390}) {
            const QString suffix =
                QString::fromLatin1(look.name) + QStringLiteral("_") + QString::number(width);
            open(width);
            waitForCard();
            clock.advance(500); // the notice pops, the other banners preload
            BannerCarousel *banners = page->banners();
            // For the look only: a slow machine may show the loading mark.
            (void)test::waitUntil([&] {
                for (const Carousel &item : banners->items())
                    if (!banners->hasImage(item.carouselImages))
                        return false;
                return !banners->items().isEmpty();
            });
            save(QStringLiteral("notice_") + suffix);
            closeRoutes();
            save(QStringLiteral("stopped_") + suffix);
            StartButton *start = page->startButton();
            start->click();
            // At once, before the engine's answer is read.
            window->grab().save(folder + QStringLiteral("/dashboard_connecting_") + suffix +
                                QStringLiteral(".png"));
            ASSERT_TRUE(
                test::waitUntil([&] { return start->phase() == StartButton::Phase::connected; }));
            harness.store().runTime().set(3'723'000);
            save(QStringLiteral("connected_") + suffix);
            start->click();
            ASSERT_TRUE(
                test::waitUntil([&] { return start->phase() == StartButton::Phase::stopped; }));
            showTransientMessage(start, {.text = QStringLiteral("the engine refused to start"),
                                         .duration = 3000ms,
                                         .colour = QColor::fromRgba(0xFFF44336),
                                         .icon = QStringLiteral("error")});
            save(QStringLiteral("failed_") + suffix);
            page->serverSelector()->onTapped();
            save(QStringLiteral("sheet_") + suffix);
            closeRoutes();
            page->showFeaturesDrawer();
            save(QStringLiteral("drawer_") + suffix);
            closeRoutes();
            window.reset();
            test::drainEvents();
        }
    }
    test::resetScreenLook();
}

} // namespace
} // namespace tw
