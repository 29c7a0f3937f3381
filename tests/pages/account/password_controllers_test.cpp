#include "account_fixture.h"

#include "pages/account/change_password_controller.h"
#include "pages/account/reset_password_controller.h"

#include "l10n/app_localizations.h"
#include "log_capture.h"
#include "run_task.h"

#include <memory>

namespace tw::test {
namespace {

using namespace std::chrono_literals;

class PasswordPagesTest : public AccountTest {
protected:
    // These pages run no configuration check of their own, so the host is set by hand. The base
    // class goes first because `api` is used right after it.
    void SetUp() override {
        AccountTest::SetUp();
        api->updateBaseUrl(standin().api());
    }
    // Takes the path without "/api/v1" and returns the recorded requests as a JSON array, with a
    // size of 0 when none was sent.
    Json requests(const char *path) {
        return standin().requests(QStringLiteral("/api/v1") + QLatin1String(path));
    }
    // Goes straight through the API and not through the sign-in page, so it adds nothing to
    // `calls` and the tests can compare that list as a whole.
    void signIn() { runTask(api->login(standin().demoEmail(), standin().demoPassword())); }
};

TEST_F(PasswordPagesTest, ResetSendsTheCodeAsTypedAndCountsDown) {
    LogCapture log;
    auto page = std::make_unique<ResetPasswordController>(context());
    QStringList messages;
    QObject::connect(page.get(), &ResetPasswordController::message,
                     [&messages](const QString &text) { messages << text; });
    // The e-mail is still empty, so the page refuses by itself and no request leaves.
    runTask(page->sendEmailVerificationCode());
    EXPECT_EQ(page->state().errorText, appLocalizations().pleaseInputEmail());
    EXPECT_EQ(requests("/passport/comm/sendEmailVerify").size(), 0u);

    // Blanks pass the empty check and go as typed (the panel refuses them here).
    page->setEmail(QStringLiteral("   "));
    runTask(page->sendEmailVerificationCode());
    const Json sent = requests("/passport/comm/sendEmailVerify");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["params"]["email"], "   ") << sent[0].dump();
    EXPECT_FALSE(page->state().countingDown); // a failed send starts nothing
    EXPECT_TRUE(log.contains(QStringLiteral("e-mail code request failed: ")));
    // A failed send must leave the button usable, or the customer could not correct the address.
    EXPECT_TRUE(page->canSendCode());

    page->setEmail(standin().demoEmail());
    runTask(page->sendEmailVerificationCode());
    EXPECT_FALSE(page->state().errorText.has_value());
    // The list holds one entry after three tries: failures go to errorText, only the success is
    // announced as a message.
    EXPECT_EQ(messages, QStringList{appLocalizations().emailCodeSendSuccess()});
    // From 60, sixty steps lead to 0 and one more ends the counting, so it lasts 61 seconds in
    // all.
    EXPECT_EQ(page->state().countdown, 60);
    for (int step = 0; step < 60; ++step)
        clock.advance(1s); // each wait is armed after the last one ended
    EXPECT_EQ(page->state().countdown, 0);
    EXPECT_TRUE(page->state().countingDown); // 0 shows for one more second
    clock.advance(1s);
    EXPECT_FALSE(page->state().countingDown);
}

TEST_F(PasswordPagesTest, ResetSucceedsOrShowsThePanelText) {
    ResetPasswordController page(context());
    int successes = 0;
    QObject::connect(&page, &ResetPasswordController::succeeded, [&successes] { ++successes; });
    page.setEmail(standin().demoEmail());
    page.setEmailCode(QStringLiteral("246810"));
    page.setPassword(QStringLiteral("new-password"));
    // The code is the right one, but the panel has not sent it yet and refuses. The same code
    // works further down, after the request for it.
    runTask(page.resetPassword()); // no code was asked for
    EXPECT_EQ(page.state().errorText, QStringLiteral("重置密码失败: 邮箱验证码有误"));
    EXPECT_EQ(successes, 0);

    runTask(page.sendEmailVerificationCode());
    standin().scriptJson(QStringLiteral("/api/v1/passport/auth/forget"), 400,
                         Json::parse(R"({"message":"Exception: 稍后"})"));
    runTask(page.resetPassword());
    // The lead stays and the inner prefix goes: "Exception: 稍后" is shown as "重置密码失败: 稍后".
    EXPECT_EQ(page.state().errorText, QStringLiteral("重置密码失败: 稍后"));

    // Nothing is typed again, so a failed try must keep the form's values.
    runTask(page.resetPassword());
    EXPECT_FALSE(page.state().errorText.has_value());
    EXPECT_FALSE(page.state().loading);
    EXPECT_EQ(successes, 1);
    runTask(api->login(standin().demoEmail(), QStringLiteral("new-password")));
}

TEST_F(PasswordPagesTest, AChangeSignsOutAndForgetsTheRememberedSignIn) {
    signIn();
    remember(true, true, standin().demoEmail(), standin().demoPassword());
    ChangePasswordController page(context());
    QStringList messages;
    QObject::connect(&page, &ChangePasswordController::message,
                     [&messages](const QString &text) { messages << text; });
    page.setCurrentPassword(standin().demoPassword());
    page.setNewPassword(QStringLiteral(" with blanks "));
    runTask(page.handleSubmit());
    EXPECT_EQ(messages, QStringList{appLocalizations().changePasswordSuccess()});
    EXPECT_FALSE(api->token().has_value());
    EXPECT_EQ(storedBool(QStringLiteral("autoLogin")), false);
    // The e-mail is emptied while the password entry is removed, hence an empty string here and
    // nullopt below.
    EXPECT_EQ(storedEmail(), QString());
    EXPECT_EQ(storedPassword(), std::nullopt);
    EXPECT_EQ(store.size(), 0);
    EXPECT_EQ(storedBool(QStringLiteral("rememberAccount")), true); // left alone
    // Compares the complete list, so the order counts: the tray is updated before the navigation
    // to "/", and nothing else happens.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("tray"), QStringLiteral("reset:/")}));
    // Sent as typed, so the new password signs in exactly as typed.
    runTask(api->login(standin().demoEmail(), QStringLiteral(" with blanks ")));
}

TEST_F(PasswordPagesTest, APageLeftBeforeTheAnswerStillSignsOut) {
    signIn();
    remember(true, false, standin().demoEmail(), standin().demoPassword());
    standin().script(QStringLiteral("/api/v1/user/changePassword"), 200, QByteArray(), 1, 200,
                     true);
    auto page = std::make_unique<ChangePasswordController>(context());
    QStringList messages;
    QObject::connect(page.get(), &ChangePasswordController::message,
                     [&messages](const QString &text) { messages << text; });
    page->setCurrentPassword(standin().demoPassword());
    page->setNewPassword(QStringLiteral("another1"));
    QCoro::Task<void> submitting = page->handleSubmit();
    // The page is destroyed while its request is under way. From here on the task may use only
    // what it holds itself, since the controller's members are gone.
    page.reset();
    runTask(std::move(submitting));
    // The success message belongs to the closed page and is dropped. Signing out is not: the panel
    // has the new password by now, and the stored one would no longer work.
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(api->token().has_value());
    EXPECT_EQ(storedPassword(), std::nullopt);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("tray"), QStringLiteral("reset:/")}));
}

TEST_F(PasswordPagesTest, AFailedChangeShowsTheFullTextAndKeepsTheSignIn) {
    signIn();
    remember(true, false, standin().demoEmail(), standin().demoPassword());
    ChangePasswordController page(context());
    QStringList messages;
    QObject::connect(&page, &ChangePasswordController::message,
                     [&messages](const QString &text) { messages << text; });
    standin().scriptJson(QStringLiteral("/api/v1/user/changePassword"), 400,
                         Json::parse(R"({"message":"Exception: 旧密码有误"})"));
    page.setCurrentPassword(QStringLiteral("wrong"));
    page.setNewPassword(QStringLiteral("another1"));
    runTask(page.handleSubmit());
    ASSERT_EQ(messages.size(), 1);
    // This page shows the panel's text unaltered, "Exception: " included, whereas the reset page
    // strips that prefix.
    EXPECT_TRUE(messages[0].contains(QStringLiteral("Exception: 旧密码有误")))
        << messages[0].toStdString();
    // The old password is still valid after a refusal, so the token and the stored sign-in have to
    // survive.
    EXPECT_TRUE(api->token().has_value());
    EXPECT_EQ(storedPassword(), standin().demoPassword());
    EXPECT_FALSE(page.state().loading);
    EXPECT_TRUE(calls.isEmpty());
}

// All three fields begin hidden, so showing the new password must turn newHidden off and leave the
// other two as they were.
TEST_F(PasswordPagesTest, EachEyeTogglesItsOwnField) {
    ChangePasswordController page(context());
    page.toggleHidden(ChangePasswordController::Field::fresh);
    EXPECT_TRUE(page.state().currentHidden);
    EXPECT_FALSE(page.state().newHidden);
    EXPECT_TRUE(page.state().confirmHidden);
}

} // namespace
} // namespace tw::test
