// The account tab's controllers against the stand-in's demo account: the
// account and subscription loads, transfers and withdrawals, the plan detail
// and plans-page rules, gift cards and sign-out.
#include "support_controllers_fixture.h"

#include "tabs/account/gift_card_controller.h"
#include "tabs/account/profile_controller.h"

#include "l10n/app_localizations.h"
#include "models/panel_shop.h"
#include "providers/account_states.h"
#include "run_task.h"

#include <memory>

namespace tw::test {
namespace {

using namespace std::chrono_literals;
using support::Tone;

class AccountTabControllersTest : public SupportControllersTest {};

TEST_F(AccountTabControllersTest, TheTabLoadsAccountThenSubscriptionAndPublishesBoth) {
    ProfileController tab(screens());
    runTask(tab.fetchData());
    const Json all = standin().requests(QString());
    QStringList order;
    // The log also holds requests that are not under test, so only the two account reads are
    // picked out, each cut to its last path segment. Comparing the whole list then proves their
    // order and that each was sent once.
    for (const Json &r : all) {
        const QString path = fromStd(r["path"].get<std::string>());
        if (path.endsWith(QLatin1String("/user/info")) ||
            path.endsWith(QLatin1String("/user/getSubscribe")))
            order << path.section(QLatin1Char('/'), -1);
    }
    EXPECT_EQ(order, (QStringList{QStringLiteral("info"), QStringLiteral("getSubscribe")}));
    ASSERT_TRUE(tab.state().user && tab.state().subscribe);
    EXPECT_EQ(states->userInfo().get(), tab.state().user);
    EXPECT_EQ(states->subscribeInfo().get(), tab.state().subscribe);

    // A failure keeps the last data behind the error.
    standin().scriptJson(QStringLiteral("/api/v1/user/getSubscribe"), 500,
                         Json{{"message", "服务器维护"}});
    // On this second load only the subscription is refused. The error joins the localized prefix
    // to the panel's own message, and the user from the first load must still be there.
    runTask(tab.fetchData());
    EXPECT_EQ(tab.state().error,
              appLocalizations().getMessageFailed() + QStringLiteral(": 服务器维护"));
    EXPECT_TRUE(tab.state().user);
}

// Amounts are typed in whole units and kept in hundredths, so the balance of 3000 is 30. Typing 31
// means 3100 and is more than the balance; 1.5 is refused as no valid amount, although 150 would
// be covered. Both stop before any request is sent.
TEST_F(AccountTabControllersTest, TransfersSendHundredthsAndWithdrawalsNeedAnAccount) {
    ProfileController tab(screens());
    record(&tab);
    runTask(tab.fetchData());
    const qint64 commission = tab.state().user->commissionBalance;
    ASSERT_EQ(commission, 3000);
    EXPECT_FALSE(runTask(tab.submitTransfer(QStringLiteral("31"))));
    EXPECT_FALSE(runTask(tab.submitTransfer(QStringLiteral("1.5"))));
    EXPECT_EQ(requests("/user/transfer").size(), 0u);
    EXPECT_EQ(shownTexts(), (QStringList{appLocalizations().amountMoreThanBalance(),
                                         appLocalizations().pleaseInputAmount()}));
    shown.clear();
    // The spaces around the number are dropped, and 30 becomes 3000. That is exactly the balance,
    // so the limit itself is still allowed.
    EXPECT_TRUE(runTask(tab.submitTransfer(QStringLiteral(" 30 "))));
    EXPECT_EQ(bodyOf(requests("/user/transfer")[0])["transfer_amount"], 3000);
    // The transfer's result comes before the account has been read again. The new balance can be
    // checked only when that reload is over.
    ASSERT_TRUE(settle([&tab] { return !tab.state().loading; }));
    EXPECT_EQ(tab.state().user->commissionBalance, 0);
    EXPECT_EQ(shownTexts(), QStringList{appLocalizations().transferSuccess()});

    const auto methods = runTask(tab.fetchWithdrawMethods());
    ASSERT_TRUE(methods);
    shown.clear();
    // A valid method does not make up for an account of nothing but spaces: it counts as empty and
    // no ticket is sent.
    EXPECT_FALSE(runTask(tab.submitWithdraw(QStringLiteral("  "), methods->first())));
    EXPECT_EQ(requests("/user/ticket/withdraw").size(), 0u);
    EXPECT_EQ(shownTexts(), QStringList{appLocalizations().pleaseInputCollectionAccount()});

    // An empty list of methods means that withdrawal is turned off. The fetch then returns no
    // result and shows a message, so a caller that gets a list can take its first entry.
    scriptData("/user/comm/config", Json{{"withdraw_methods", Json::array()}});
    shown.clear();
    EXPECT_FALSE(runTask(tab.fetchWithdrawMethods()));
    EXPECT_EQ(shownTexts(), QStringList{appLocalizations().disableWithdraw()});
}

TEST_F(AccountTabControllersTest, PlanDetailOpensAtMostOncePerTwoSeconds) {
    ProfileController tab(screens());
    EXPECT_TRUE(tab.acceptPlanDetail());
    clock.advance(1999ms);
    EXPECT_FALSE(tab.acceptPlanDetail());
    // This is 2000 ms after the accepted call but only 1 ms after the refused one. It passes
    // because a refusal does not start the two seconds again.
    clock.advance(1ms);
    EXPECT_TRUE(tab.acceptPlanDetail());
}

// The plan detail and the withdrawal form show their loading text while the
// panel answers, close it whatever came, and open only what came; a failure
// is said once, by the fetch.
TEST_F(AccountTabControllersTest, ThePlanAndTheWithdrawalOpenAfterTheirLoading) {
    const AppLocalizations &l = appLocalizations();
    // One row per run: the path both picks the call to make and, when fails is set, names the
    // endpoint that is scripted to answer 500.
    struct Case {
        const char *name;
        const char *path;
        QString loading;
        bool fails;
    };
    const Case cases[] = {
        {"plan detail", "/user/plan/fetch", l.gettingPlanInfo(), false},
        {"plan detail refused", "/user/plan/fetch", l.gettingPlanInfo(), true},
        {"withdrawal", "/user/comm/config", l.getWithdraw(), false},
        {"withdrawal refused", "/user/comm/config", l.getWithdraw(), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProfileController tab(screens());
        record(&tab);
        runTask(tab.fetchData());
        shown.clear();
        if (c.fails)
            standin().scriptJson(QStringLiteral("/api/v1") + QLatin1String(c.path), 500,
                                 Json{{"message", "维护中"}});
        QStringList steps;
        // Showing the text hands back the function that closes it. Both write to the same list as
        // the open callbacks, so the list gives the order across all three.
        const ProfileController::ShowLoading showLoading = [&steps](const QString &text) {
            steps << QStringLiteral("show ") + text;
            return std::function<void()>([&steps] { steps << QStringLiteral("close"); });
        };
        if (QLatin1String(c.path) == QLatin1String("/user/plan/fetch"))
            runTask(tab.openPlanDetail(showLoading, [&steps](const Plan &plan) {
                steps << QStringLiteral("open plan ") + QString::number(plan.id);
            }));
        else
            runTask(tab.openWithdraw(showLoading, [&steps](const QStringList &methods) {
                steps << QStringLiteral("open form ") + QString::number(methods.size());
            }));
        // A success leaves show, close and open; a failure stops after close. This has to be an
        // ASSERT, because the lines below index into the list.
        ASSERT_EQ(steps.size(), c.fails ? 2 : 3) << steps.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(steps[0], QStringLiteral("show ") + c.loading);
        EXPECT_EQ(steps[1], QStringLiteral("close"));
        if (c.fails) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_TRUE(shown[0].text.endsWith(QStringLiteral("维护中")))
                << shown[0].text.toStdString();
            EXPECT_EQ(shown[0].tone, Tone::failure);
        } else {
            EXPECT_TRUE(steps[2].startsWith(QStringLiteral("open ")));
            EXPECT_TRUE(shown.empty());
        }
    }
}

// The expiry of an account without a plan leads to the plans item of the
// home frame's rail, wherever the rail shows it now.
TEST_F(AccountTabControllersTest, ThePlansPageIsFoundOnTheRailAsItIsNow) {
    // The same controller answers all three times, so the index has to be worked out at each call
    // from the current setting and width. A value kept from the first call would fail the second
    // check.
    ProfileController tab(screens());
    EXPECT_EQ(tab.plansPageIndex(), 1); // dashboard, plans, my
    appStore->appSetting().updateState([](AppSettingProps p) {
        p.openLogs = true;
        return p;
    });
    EXPECT_EQ(tab.plansPageIndex(), 2); // the logs item comes before it
    appStore->viewWidth().set(400);
    EXPECT_EQ(tab.plansPageIndex(), 1); // the narrow rail leaves the logs out
}

TEST_F(AccountTabControllersTest, GiftCardsGoByTheExchangeSettingAndRaiseTheCounter) {
    // The exchange setting picks the endpoint and also the name of the field: 1 and 3 send
    // "giftcard", 2 sends "code".
    const struct {
        int exchange;
        const char *path;
    } cases[] = {
        {1, "/user/redeemgiftcard"}, {3, "/user/redeemgiftcard"}, {2, "/user/gift-card/redeem"}};
    for (const auto &c : cases) {
        standin().reset();
        runTask(api->login(standin().demoEmail(), standin().demoPassword()));
        useConfig(c.exchange);
        GiftCardController box(screens());
        record(&box);
        int redeemed = 0;
        QObject::connect(&box, &GiftCardController::redeemed, [&redeemed] { ++redeemed; });
        // The states outlive each round's controller, so the counter is compared with its value at
        // the start of the round, not with a fixed number.
        const int counter = states->paymentSuccess().get();
        shown.clear();

        box.setCode(QStringLiteral("   "));
        runTask(box.redeem());
        EXPECT_EQ(shownTexts(), QStringList{appLocalizations().pleaseInputGiftCardCode()});

        box.setCode(QStringLiteral("  GIFT-2026-DEMO "));
        runTask(box.redeem());
        // Exactly one request also proves that the blank code above was never sent.
        const Json sent = requests(c.path);
        ASSERT_EQ(sent.size(), 1u) << c.exchange;
        const Json body = bodyOf(sent[0]);
        EXPECT_EQ(body.value(c.exchange == 2 ? "code" : "giftcard", ""), "GIFT-2026-DEMO");
        EXPECT_TRUE(box.code().isEmpty());
        EXPECT_EQ(redeemed, 1);
        EXPECT_EQ(states->paymentSuccess().get(), counter + 1);

        // Used once: the failure's whole text, the code kept.
        shown.clear();
        box.setCode(QStringLiteral("GIFT-2026-DEMO"));
        runTask(box.redeem());
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].tone, Tone::failure);
        EXPECT_EQ(box.code(), QStringLiteral("GIFT-2026-DEMO"));
        EXPECT_EQ(states->paymentSuccess().get(), counter + 1);
    }
}

TEST_F(AccountTabControllersTest, ARedemptionRaisesTheCounterEvenWhenTheBoxIsGone) {
    useConfig(1);
    auto box = std::make_unique<GiftCardController>(screens());
    box->setCode(QStringLiteral("GIFT-2026-DEMO"));
    const int counter = states->paymentSuccess().get();
    auto redeeming = box->redeem();
    // The controller is destroyed before its task has been run to the end. What remains of the
    // redemption must not touch it and may only use what lives on, such as the states that hold
    // the counter.
    box.reset();
    runTask(std::move(redeeming));
    EXPECT_EQ(states->paymentSuccess().get(), counter + 1);
}

TEST_F(AccountTabControllersTest, SignOutTurnsOnlyTheAutomaticSignInOff) {
    // Both flags start as true, so the checks below can tell the one that sign-out clears from the
    // one it leaves, along with the stored email and password.
    remember(true, true, standin().demoEmail(), QStringLiteral("secret"));
    ProfileController tab(screens());
    runTask(tab.signOut(nullptr));
    EXPECT_FALSE(api->token().has_value());
    EXPECT_EQ(storedBool(QStringLiteral("autoLogin")), false);
    EXPECT_EQ(storedBool(QStringLiteral("rememberAccount")), true);
    EXPECT_EQ(storedEmail(), standin().demoEmail());
    EXPECT_EQ(storedPassword(), QStringLiteral("secret"));
    // The whole list is compared: the tray call comes first, then the reset to the root route,
    // with no other recorded call.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("tray"), QStringLiteral("reset:/")}));
}

} // namespace
} // namespace tw::test
