#include "account_fixture.h"

#include "pages/account/register_controller.h"

#include "l10n/app_localizations.h"
#include "run_task.h"

#include <memory>

namespace tw::test {
namespace {

using namespace std::chrono_literals;

class RegisterControllerTest : public AccountTest {
protected:
    void SetUp() override {
        // The base set-up comes first, because the next line already uses the inherited `api`.
        AccountTest::SetUp();
        api->updateBaseUrl(standin().api());
    }
    std::unique_ptr<RegisterController> openPage() {
        auto page = std::make_unique<RegisterController>(context());
        page->start();
        // Loading ends on failure as well as on success, so this wait also serves the test with
        // scripted errors. It is an EXPECT because gtest's ASSERT macros return without a value
        // and cannot stand in a function that returns the page.
        EXPECT_TRUE(settle([&] { return !page->state().configLoading; }));
        return page;
    }
    int requestsTo(const char *path) {
        return int(standin().requests(QStringLiteral("/api/v1") + QLatin1String(path)).size());
    }
};

TEST_F(RegisterControllerTest, LoadsTheGuestRulesOnceAndShowsLoadingUntilThen) {
    RegisterController first(context());
    // The loading flag is already up before start(), so a first drawing made earlier shows loading
    // and not the default rules.
    EXPECT_TRUE(first.state().configLoading);
    first.start();
    ASSERT_TRUE(settle([&] { return !first.state().configLoading; }));
    EXPECT_TRUE(first.state().codeRequired);
    EXPECT_FALSE(first.state().inviteRequired);
    EXPECT_EQ(first.state().suffixes,
              (QStringList{QStringLiteral("@gmail.com"), QStringLiteral("@qq.com"),
                           QStringLiteral("@163.com")}));
    // The first suffix of the list is preselected, so the customer has a complete address without
    // touching the domain choice.
    EXPECT_EQ(first.state().selectedSuffix, QStringLiteral("@gmail.com"));
    auto second = openPage(); // the client keeps the answer
    EXPECT_TRUE(second->state().codeRequired);
    // One request for two controllers: the answer is kept in the client and not in the page, so
    // the second page reuses it.
    EXPECT_EQ(requestsTo("/guest/comm/config"), 1);
}

TEST_F(RegisterControllerTest, OnlyTheInteger1SetsARule) {
    // This page is never started, so its rules come only from updateConfigFromData. It is also
    // reused through the loop, which means a later case must switch off what the first case
    // switched on.
    RegisterController page(context());
    const std::pair<const char *, bool> cases[] = {
        {R"({"is_email_verify":1,"is_invite_force":1})", true},
        {R"({"is_email_verify":"1","is_invite_force":"1"})", false},
        {R"({"is_email_verify":true,"is_invite_force":true})", false},
        {R"({"is_email_verify":0,"is_invite_force":0})", false},
        {R"({})", false},
    };
    for (const auto &[json, set] : cases) {
        page.updateConfigFromData(GuestConfig::readJson(Json::parse(json)));
        EXPECT_EQ(page.state().codeRequired, set) << json;
        EXPECT_EQ(page.state().inviteRequired, set) << json;
    }
    // A plain string where a list belongs counts as no suffixes at all, not as a list of one, and
    // so nothing is preselected.
    page.updateConfigFromData(
        GuestConfig::readJson(Json::parse(R"({"email_whitelist_suffix":"@a.b"})")));
    EXPECT_TRUE(page.state().suffixes.isEmpty());
    EXPECT_FALSE(page.state().selectedSuffix.has_value());
    // Empty and null entries are dropped one by one while the usable one stays: three entries in,
    // one suffix out.
    page.updateConfigFromData(
        GuestConfig::readJson(Json::parse(R"({"email_whitelist_suffix":["", "@a.b", null]})")));
    EXPECT_EQ(page.state().suffixes, QStringList{QStringLiteral("@a.b")});
}

TEST_F(RegisterControllerTest, UnavailableRulesLeaveTheDefaults) {
    standin().scriptJson(QStringLiteral("/api/v1/guest/comm/config"), 500, Json::object(), -1);
    // openPage expects loading to end, so this also proves that a 500 answer does not leave the
    // page waiting.
    auto page = openPage();
    EXPECT_EQ(page->state().errorText, QStringLiteral("获取配置失败，请稍后重试"));
    EXPECT_FALSE(page->state().codeRequired || page->state().inviteRequired);
    EXPECT_TRUE(page->state().suffixes.isEmpty());
}

TEST_F(RegisterControllerTest, TheSentAddressFollowsTheFieldAndTheDomain) {
    RegisterController page(context());
    page.updateConfigFromData(
        GuestConfig::readJson(Json::parse(R"({"email_whitelist_suffix":["@a.com","@b.com"]})")));
    // With suffixes in force, only the trimmed part before the @ counts: " name @whatever" becomes
    // "name", and the selected "@a.com" is appended. An empty field still gives the bare domain.
    const std::pair<const char *, const char *> typed[] = {
        {"name", "name@a.com"},
        {" name @whatever", "name@a.com"},
        {"", "@a.com"},
    };
    for (const auto &[field, sent] : typed) {
        page.updateEmail(QString::fromUtf8(field));
        EXPECT_EQ(page.state().fullEmail, QString::fromUtf8(sent)) << field;
    }
    page.updateEmail(QStringLiteral("name"));
    // Choosing another domain rebuilds the full address from the name typed earlier, with no
    // second updateEmail call.
    page.selectSuffix(QStringLiteral("@b.com"));
    EXPECT_EQ(page.state().fullEmail, QStringLiteral("name@b.com"));

    // Without suffixes the field holds the whole address, so its own domain is kept and only the
    // outer spaces go.
    RegisterController free(context());
    free.updateConfigFromData(GuestConfig{});
    free.updateEmail(QStringLiteral(" me@x.org "));
    EXPECT_EQ(free.state().fullEmail, QStringLiteral("me@x.org"));
}

TEST_F(RegisterControllerTest, TheCodeCountdownRunsFrom60To0AndEndsWithThePage) {
    auto page = openPage();
    QStringList messages;
    QObject::connect(page.get(), &RegisterController::message,
                     [&messages](const QString &text) { messages << text; });
    // An empty name is refused in the controller itself: the error text appears and, as the
    // request count below shows, nothing reaches the server.
    runTask(page->sendEmailVerificationCode()); // an empty local part
    EXPECT_EQ(page->state().errorText, appLocalizations().emailInput());
    page->updateEmail(QStringLiteral("new"));
    EXPECT_EQ(requestsTo("/passport/comm/sendEmailVerify"), 0);

    // A QCoro task runs at once up to its first suspension, so busy is set and the old error
    // cleared before anything is awaited. A second press in the same moment would already see
    // busy.
    QCoro::Task<void> sending = page->sendEmailVerificationCode();
    EXPECT_TRUE(page->state().busy);
    EXPECT_FALSE(page->state().errorText.has_value());
    runTask(std::move(sending));
    EXPECT_EQ(messages, QStringList{appLocalizations().emailCodeSendSuccess()});
    EXPECT_TRUE(page->state().countingDown);
    EXPECT_EQ(page->state().secondsLeft, 60);
    EXPECT_FALSE(page->canSendCode());
    runTask(page->sendEmailVerificationCode()); // ignored while counting
    EXPECT_EQ(requestsTo("/passport/comm/sendEmailVerify"), 1);
    // The count stands at 60 right after sending and falls by one each second. After 60 steps it
    // reads 0 and still counts as running; only the 61st second ends it and allows another code.
    for (int second = 59; second >= 0; --second) {
        clock.advance(1s);
        ASSERT_EQ(page->state().secondsLeft, second);
        ASSERT_TRUE(page->state().countingDown);
    }
    clock.advance(1s);
    EXPECT_FALSE(page->state().countingDown);
    EXPECT_TRUE(page->canSendCode());
    // A finished countdown leaves no timer behind on the clock.
    EXPECT_EQ(clock.pendingCount(), 0);

    // A second countdown is left running on purpose, so that the page is destroyed with a step
    // still due.
    runTask(page->sendEmailVerificationCode());
    clock.advance(1s);
    page.reset();
    clock.advance(1s); // no step runs for a page that is gone
    EXPECT_EQ(clock.pendingCount(), 0);
}

TEST_F(RegisterControllerTest, RegistersStoresAndSignsIn) {
    auto page = openPage();
    page->updateEmail(QStringLiteral("fresh"));
    // The code is requested before registering; the refused registration below skips this step and
    // uses another code.
    runTask(page->sendEmailVerificationCode());
    page->setEmailCode(QStringLiteral("246810"));
    page->setPassword(QStringLiteral("password1"));
    runTask(page->registerAccount());
    EXPECT_EQ(calls, (QStringList{QStringLiteral("reset:/home")})); // tray and first page untouched
    EXPECT_TRUE(api->token().has_value());
    EXPECT_EQ(storedEmail(), QStringLiteral("fresh@gmail.com"));
    EXPECT_EQ(storedPassword(), QStringLiteral("password1"));
    // Automatic sign-in is written as an explicit false, not left unset, while remembering the
    // account is switched on.
    EXPECT_EQ(storedBool(QStringLiteral("autoLogin")), false);
    EXPECT_EQ(storedBool(QStringLiteral("rememberAccount")), true);
    // The password can be read back through storedPassword(), yet its plain text must not turn up
    // in the preferences file.
    EXPECT_FALSE(preferencesFileText().contains("password1"));
}

TEST_F(RegisterControllerTest, ARefusedRegistrationStoresNothing) {
    auto page = openPage();
    page->updateEmail(QStringLiteral("fresh"));
    page->setEmailCode(QStringLiteral("000000"));
    page->setPassword(QStringLiteral("password1"));
    runTask(page->registerAccount());
    // The message is the controller's prefix followed by the server's own reason.
    EXPECT_EQ(page->state().errorText, QStringLiteral("注册失败: 邮箱验证码有误"));
    EXPECT_FALSE(page->state().busy);
    // Storing waits for the server to accept the registration, so a refusal leaves both the
    // address and the password unset.
    EXPECT_EQ(storedEmail(), std::nullopt);
    EXPECT_EQ(storedPassword(), std::nullopt);
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(RegisterControllerTest, AFailedSignInAfterRegistrationKeepsWhatWasStored) {
    auto page = openPage();
    page->updateEmail(QStringLiteral("fresh"));
    runTask(page->sendEmailVerificationCode());
    page->setEmailCode(QStringLiteral("246810"));
    page->setPassword(QStringLiteral("password1"));
    // Only the sign-in request is made to fail; the registration before it still succeeds, which
    // separates the two steps of registerAccount.
    standin().scriptJson(QStringLiteral("/api/v1/passport/auth/login"), 422,
                         Json::parse(R"({"message":"Exception: 稍后再试"})"));
    runTask(page->registerAccount());
    // The server's text arrives as "Exception: 稍后再试"; the leading "Exception: " is cut before the
    // controller's own prefix is put in front.
    EXPECT_EQ(page->state().errorText, QStringLiteral("登录失败: 稍后再试"));
    // The credentials are stored between registering and signing in. The account exists by then,
    // so a failed sign-in must not lose them; only the move to the home page is left out.
    EXPECT_EQ(storedEmail(), QStringLiteral("fresh@gmail.com"));
    EXPECT_EQ(storedPassword(), QStringLiteral("password1"));
    EXPECT_EQ(storedBool(QStringLiteral("rememberAccount")), true);
    EXPECT_TRUE(calls.isEmpty());
}

} // namespace
} // namespace tw::test
