// The account states against the panel stand-in: fetching the subscription,
// a failure that keeps the state, signing out, and the payment counter.
#include "providers/account_states.h"
#include "store_fixture.h"

#include "../panel/panel_standin_fixture.h"
#include "panel/api_service.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace tw;
using namespace tw::test;

namespace {

class AccountStatesTest : public ::testing::Test {
protected:
    void SetUp() override {
        standin().reset();
        api = std::make_unique<ApiService>();
        api->updateBaseUrl(standin().api());
        // Shrinks the unit used for retry waits to 5 ms, so tests with failing answers stay quick.
        api->setRetryUnit(std::chrono::milliseconds(5));
        store = std::make_unique<AppStore>(Config{}, AppState::initial(800, 10), api.get());
    }
    void TearDown() override {
        // The store was built with a raw pointer to the service, so it has to go first.
        store.reset();
        api.reset();
    }
    static PanelStandin &standin() { return PanelStandin::instance(); }
    void signIn() {
        run(api->login(standin().demoEmail(), standin().demoPassword()));
        // Inside a helper, ASSERT_TRUE returns only from the helper; the failure is recorded but
        // the calling test goes on.
        ASSERT_TRUE(api->token());
    }
    AccountStates &account() { return store->account(); }

    std::unique_ptr<ApiService> api;
    std::unique_ptr<AppStore> store;
};

TEST_F(AccountStatesTest, FetchingTheSubscriptionKeepsItForEveryScreen) {
    signIn();
    QList<std::optional<SubscribeInfo>> told;
    auto sub = account().subscribeInfo().subscribe(
        [&](const std::optional<SubscribeInfo> &info) { told << info; });
    const SubscribeInfo fetched = run(account().fetchSubscribeInfo());
    // Exactly one call, the one caused by the fetch: subscribing does not report the present value
    // by itself.
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0], fetched);
    EXPECT_EQ(account().subscribeInfo().get(), fetched);
}

TEST_F(AccountStatesTest, AFailedFetchReachesTheCallerAndKeepsTheState) {
    signIn();
    const SubscribeInfo first = run(account().fetchSubscribeInfo());
    // A failing status with a body that is not JSON, as a broken gateway might send, so the error
    // text cannot come from a panel message.
    standin().script(QStringLiteral("/api/v1/user/getSubscribe"), 500, "<html>down</html>");
    try {
        run(account().fetchSubscribeInfo());
        ADD_FAILURE() << "the fetch should have failed";
    } catch (const ApiError &e) {
        // Only the beginning is compared; it says that fetching the subscription failed, and what
        // follows may differ with the cause.
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("获取订阅信息失败")))
            << e.text().toStdString();
    }
    EXPECT_EQ(account().subscribeInfo().get(), first);
}

TEST_F(AccountStatesTest, ChangingTheAccountEmptiesEveryPerAccountState) {
    struct Case {
        const char *what;
        // Returns nothing because the ASSERT_ macros can be used only in functions that return
        // void, and one of the lambdas has such a check.
        std::function<void()> change;
    };
    const std::vector<Case> cases = {
        {"signing out", [&] { api->clearToken(); }},
        {"signing in as another account",
         [&] {
             // Registration open to any address, without an e-mail code.
             ASSERT_EQ(standin().setGuestRules(
                           {{"is_email_verify", 0}, {"email_whitelist_suffix", Json::array()}}),
                       200);
             const QString email = QStringLiteral("second@example.com");
             // The demo account is still signed in here. No clearToken() comes between, so the
             // change to another account has to empty the states without an explicit sign-out.
             run(api->registerAccount(email, std::nullopt, QString(), "second-password"));
             run(api->login(email, "second-password"));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        signIn();
        // Gives each state a value that differs from its empty form; otherwise the checks after
        // the change would pass even if nothing had been cleared.
        account().userInfo().set(run(api->fetchUserInfo()).data);
        run(account().fetchSubscribeInfo());
        account().notifyPaymentSuccess();
        account().subscriptionStatus().set(SubscriptionStatus{true, std::nullopt});
        ASSERT_TRUE(account().userInfo().get());
        ASSERT_TRUE(account().subscribeInfo().get());
        c.change();
        EXPECT_FALSE(account().userInfo().get());
        EXPECT_FALSE(account().subscribeInfo().get());
        // The counter had been raised to 1 and goes back to 0, so a payment made on one account is
        // not counted for the next.
        EXPECT_EQ(account().paymentSuccess().get(), 0);
        // The next account starts unjudged.
        EXPECT_EQ(account().subscriptionStatus().get(), (SubscriptionStatus{false, std::nullopt}));
    }
}

TEST_F(AccountStatesTest, AnAnswerWithoutASubscriptionObjectIsAFailedFetch) {
    signIn();
    const SubscribeInfo first = run(account().fetchSubscribeInfo());
    // Four answers with status 200 and valid JSON, where data is absent, null, a list or a text.
    // Neither the status nor the JSON parser refuses them, so the fetch itself must check that
    // data is an object.
    for (const char *body :
         {R"({"status":"success"})", R"({"data":null})", R"({"data":[1]})", R"({"data":"plan"})"}) {
        SCOPED_TRACE(body);
        standin().script(QStringLiteral("/api/v1/user/getSubscribe"), 200, body, 1);
        try {
            run(account().fetchSubscribeInfo());
            ADD_FAILURE() << "the fetch should have failed";
        } catch (const ApiError &e) {
            EXPECT_TRUE(e.text().contains(QStringLiteral("获取订阅信息失败，服务器返回异常数据")))
                << e.text().toStdString();
        }
        // The earlier subscription is still held after each bad answer; an empty one must not take
        // its place.
        EXPECT_EQ(account().subscribeInfo().get(), first);
    }
}

TEST_F(AccountStatesTest, AFetchFromBeforeSigningOutNeverLands) {
    signIn();
    standin().script(QStringLiteral("/api/v1/user/getSubscribe"), 200,
                     R"({"data":{"plan_id":1,"token":"old-account"}})", 1, 200, false, "GET");
    // The task is started but not yet run to its end, so the token can be cleared between the
    // request and its answer.
    auto fetching = account().fetchSubscribeInfo();
    api->clearToken(); // the answer is still on its way
    // The fetch has to finish without an error, since a throw here would fail the test; its result
    // just must not be stored.
    run(std::move(fetching));
    EXPECT_FALSE(account().subscribeInfo().get());
}

TEST_F(AccountStatesTest, EachPaymentRaisesTheCounterAndTellsTheListeners) {
    QList<int> told;
    auto sub = account().paymentSuccess().subscribe([&](const int &n) { told << n; });
    account().notifyPaymentSuccess();
    account().notifyPaymentSuccess();
    // Each listener call gets the value after the raise. Because it is a number and not a flag, a
    // second payment in a row is a change as well.
    EXPECT_EQ(told, (QList<int>{1, 2}));
}

} // namespace
