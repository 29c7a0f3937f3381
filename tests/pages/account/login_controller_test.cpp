#include "account_fixture.h"
#include "english_afterwards.h"

#include "pages/account/login_controller.h"

#include "l10n/app_localizations.h"
#include "log_capture.h"
#include "run_task.h"
#include "system/keychain_credential_store.h"

#include <QFile>
#include <QUuid>

#include <memory>

namespace tw::test {
namespace {

using namespace std::chrono_literals;

class LoginControllerTest : public AccountTest {
protected:
    // Returns while the start sequence may still be under way, so callers settle on a state before
    // they check anything. The page sits on the heap and belongs to the caller, which lets a test
    // destroy it in the middle of the sequence.
    std::unique_ptr<LoginController> startPage() {
        auto page = std::make_unique<LoginController>(context());
        page->start();
        return page;
    }
    // The start sequence has read the stored values and the check has ended.
    static bool startSettled(const LoginController &page) {
        // A page that has not begun already reports configFailed with configLoading off, so the
        // last two conditions alone would hold at once; credentialsLoaded is what tells the two
        // situations apart. A failed check counts as settled too, and tests that go on to sign in
        // ask for configReady as well.
        return page.state().credentialsLoaded && !page.state().configLoading &&
               (page.state().configReady || page.state().configFailed);
    }
    // Counts requests that reached the panel, whatever it answered: a refused password counts as
    // one. Automatic and manual attempts are not told apart.
    int signIns() {
        return int(standin().requests(QStringLiteral("/api/v1/passport/auth/login")).size());
    }
};

// Built but never started, so these are the defaults. configFailed is set from the beginning,
// which gives the page a retry control before any check has run, and manual sign-in stays refused
// until a configuration is there.
TEST_F(LoginControllerTest, StartsWithNothingChosenAndTheRetryControlShown) {
    LoginController page(context());
    const auto &s = page.state();
    EXPECT_TRUE(s.configFailed);
    EXPECT_FALSE(s.configReady || s.configLoading || s.signingIn || s.autoRunning);
    EXPECT_FALSE(s.autoChosen || s.rememberChosen);
    EXPECT_TRUE(s.passwordHidden);
    EXPECT_FALSE(s.errorText.has_value());
    EXPECT_FALSE(page.acceptsManualSignIn());
}

TEST_F(LoginControllerTest, AutomaticSignInAfterTheUpdateCheckAndThePause) {
    // The arguments are the automatic flag, the remember flag, the e-mail and the password, in
    // that order. They must be stored before startPage(), which is when the page reads them.
    remember(true, false, standin().demoEmail(), standin().demoPassword());
    auto page = startPage();
    // One pending wait means that the pause has been armed. Moving the clock before that would not
    // shorten the pause, and the 299 + 1 ms steps below would prove nothing.
    ASSERT_TRUE(settle([&] { return page->state().autoRunning && clock.pendingCount() == 1; }));
    EXPECT_EQ(page->state().email, standin().demoEmail());
    EXPECT_EQ(page->state().password, standin().demoPassword());
    EXPECT_TRUE(page->state().autoChosen);
    EXPECT_TRUE(calls.contains(QStringLiteral("updateCheck")));
    EXPECT_EQ(signIns(), 0); // the 300 ms pause comes first

    // The two steps pin the limit from both sides: at 299 ms nothing has been sent, at 300 ms the
    // sign-in goes out.
    clock.advance(299ms);
    EXPECT_EQ(signIns(), 0);
    clock.advance(1ms);
    ASSERT_TRUE(settle([&] { return calls.contains(QStringLiteral("reset:/home")); }));
    // Comparing the whole filtered list, not just looking for the entry, also rules out a second
    // navigation.
    EXPECT_EQ(calls.filter(QStringLiteral("reset")), QStringList{QStringLiteral("reset:/home")});
    EXPECT_TRUE(calls.indexOf(QStringLiteral("tray")) < calls.indexOf(QStringLiteral("dashboard")));
    EXPECT_TRUE(api->token().has_value());
    // The stored values stay as they were.
    EXPECT_EQ(storedBool(QStringLiteral("autoLogin")), true);
    // An automatic sign-in must not write the boxes' values anew; this flag was stored as false
    // and has to remain so.
    EXPECT_EQ(storedBool(QStringLiteral("rememberAccount")), false);
    EXPECT_EQ(storedPassword(), standin().demoPassword());
}

TEST_F(LoginControllerTest, AnOfferedUpdateReplacesTheAutomaticSignIn) {
    remember(true, false, standin().demoEmail(), standin().demoPassword());
    updateOffer = Json::parse(R"({"version":"9.9.0","body":"b","download_url":"u"})");
    auto page = startPage();
    // The offer has a wait of its own in front of it, so at this point the update is known but not
    // yet shown.
    ASSERT_TRUE(settle([&] { return clock.pendingCount() == 1; }));
    EXPECT_FALSE(calls.contains(QStringLiteral("offer:9.9.0")));
    clock.advance(800ms);
    ASSERT_TRUE(settle([&] { return !page->state().autoRunning; }));
    EXPECT_TRUE(calls.contains(QStringLiteral("offer:9.9.0")));
    // Settled means that the automatic attempt is used up for this page, although no request was
    // ever sent.
    EXPECT_TRUE(page->state().autoSettled);
    EXPECT_EQ(page->state().email, standin().demoEmail()); // the form stays filled
    // Far longer than the 300 ms pause, so a sign-in still lined up behind the offer would show
    // here.
    clock.advance(1000ms);
    EXPECT_EQ(signIns(), 0);
    EXPECT_FALSE(calls.contains(QStringLiteral("reset:/home")));
}

// What the stored values put into the page, and whether an automatic attempt follows.
TEST_F(LoginControllerTest, StoredValuesFillThePage) {
    // The first four flags say what is stored, the last five what the page must make of it.
    struct Case {
        const char *name;
        bool autoLogin, rememberAccount;
        bool withEmail, withPassword;
        bool autoChosen, rememberChosen, emailFilled, passwordFilled, attempts;
    };
    // With both flags stored the automatic one wins and the other box stays clear. Without a
    // password the automatic box is still ticked, but no attempt follows; without an e-mail even
    // the box stays clear, though the password is filled in. With neither flag the e-mail is shown
    // and the stored password is held back.
    const Case cases[] = {
        {"auto with both", true, false, true, true, true, false, true, true, true},
        {"auto and remember", true, true, true, true, true, false, true, true, true},
        {"auto without password", true, false, true, false, true, false, true, false, false},
        {"remember", false, true, true, true, false, true, true, true, false},
        {"no e-mail, auto", true, false, false, true, false, false, false, true, false},
        {"nothing chosen", false, false, true, true, false, false, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The store is shared by all rows, so a password from the row before would otherwise turn
        // up in one that should have none.
        runTask(store.remove(Preferences::passwordCredentialKey()));
        remember(c.autoLogin, c.rememberAccount, c.withEmail ? standin().demoEmail() : QString(),
                 c.withPassword ? standin().demoPassword() : QString());
        // remember() was handed an empty password for such a row. Taking the entry out afterwards
        // makes the page meet a missing password, not an empty one.
        if (!c.withPassword)
            runTask(preferences->remove(QStringLiteral("password")));
        // An "updateCheck" left by an earlier row would pass for an attempt in this one.
        calls.clear();
        auto page = startPage();
        ASSERT_TRUE(settle([&] { return startSettled(*page); }));
        // The decision about the attempt may come after the check has ended, so it is awaited
        // separately: either it is settled without an attempt or one is running. The clock never
        // moves in this test, so a running attempt stays in its pause and autoRunning can be read
        // without a race.
        ASSERT_TRUE(settle([&] { return page->state().autoSettled || page->state().autoRunning; }));
        const auto &s = page->state();
        EXPECT_EQ(s.autoChosen, c.autoChosen);
        EXPECT_EQ(s.rememberChosen, c.rememberChosen);
        EXPECT_EQ(!s.email.isEmpty(), c.emailFilled);
        EXPECT_EQ(!s.password.isEmpty(), c.passwordFilled);
        EXPECT_EQ(s.autoRunning, c.attempts);
        EXPECT_EQ(calls.contains(QStringLiteral("updateCheck")), c.attempts);
    }
}

TEST_F(LoginControllerTest, ALegacyFilePasswordIsStillUsedForTheAutomaticSignIn) {
    // The old object goes before the file is written by hand, so that nothing it still holds can
    // land on top of the new text.
    preferences.reset();
    QFile file(dir.filePath(QStringLiteral("prefs.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral(R"({"autoLogin":true,"email":"%1","password":"%2"})")
                   .arg(standin().demoEmail(), standin().demoPassword())
                   .toUtf8());
    // Closing writes out what QFile has buffered; the Preferences object made next has to find the
    // complete text.
    file.close();
    preferences = std::make_unique<Preferences>(file.fileName(), &store);
    auto page = startPage();
    ASSERT_TRUE(settle([&] { return clock.pendingCount() == 1; }));
    clock.advance(300ms);
    ASSERT_TRUE(settle([&] { return calls.contains(QStringLiteral("reset:/home")); }));
    // Moved into the credential store on the way.
    EXPECT_EQ(storedPassword(), standin().demoPassword());
    // The search is for the key's name, so an entry left behind with an emptied value would fail
    // as well.
    EXPECT_FALSE(preferencesFileText().contains("password"));
}

// Neither remembered nor automatic: the password is never used, so the
// credential store (a library and a bus session on most desktops) is not
// asked; a clear-text copy of an earlier version is still moved into it.
TEST_F(LoginControllerTest, TheCredentialStoreIsAskedOnlyWhenThePasswordIsUsed) {
    // `file` is a template for the preferences text: %1 becomes the e-mail and %2 the password.
    // `readsStore` says whether starting the page may touch the credential store.
    struct Case {
        const char *name;
        const char *file;
        bool readsStore;
    };
    // The "remember" and "auto" rows hold no password anywhere, and the store is asked all the
    // same: the flag decides, not whether there is something to find. The last row has neither
    // flag and still reaches the store, because its clear-text password has to be moved.
    const Case cases[] = {
        {"nothing chosen", R"({"email":"%1"})", false},
        {"nothing stored", R"({})", false},
        {"remember", R"({"email":"%1","rememberAccount":true})", true},
        {"auto", R"({"email":"%1","autoLogin":true})", true},
        {"legacy clear text", R"({"email":"%1","password":"%2"})", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        preferences.reset();
        QFile file(dir.filePath(QStringLiteral("prefs.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QString::fromUtf8(c.file)
                       .arg(standin().demoEmail(), standin().demoPassword())
                       .toUtf8());
        file.close();
        preferences = std::make_unique<Preferences>(file.fileName(), &store);
        // The counter runs on through all rows, so each one compares with its own starting value.
        // Whether there were reads matters here, not how many.
        const int readsBefore = store.readCount();
        auto page = startPage();
        ASSERT_TRUE(settle([&] { return startSettled(*page); }));
        EXPECT_EQ(store.readCount() > readsBefore, c.readsStore);
        // Only the legacy copy puts anything into the store, and it leaves the file.
        EXPECT_EQ(storedPassword().has_value(), QByteArray(c.file).contains("password"));
        EXPECT_FALSE(preferencesFileText().contains("password"));
        page.reset();
        runTask(store.remove(Preferences::passwordCredentialKey()));
    }
}

TEST_F(LoginControllerTest, NoConfigurationThenASuccessfulRetryRunsThePendingAttempt) {
    remember(true, false, standin().demoEmail(), standin().demoPassword());
    // Has to come before the page starts, or the first check would succeed and leave nothing to
    // retry.
    breakConfigSources();
    auto page = startPage();
    ASSERT_TRUE(settle([&] { return startSettled(*page); }));
    EXPECT_TRUE(page->state().configFailed);
    EXPECT_EQ(page->state().errorText, appLocalizations().cannotGetConfig());
    EXPECT_FALSE(page->acceptsManualSignIn());
    // With no configuration login() returns without a request, so runTask() ends at once and the
    // count below stays 0.
    runTask(page->login()); // the button and Enter do nothing
    EXPECT_EQ(signIns(), 0);
    // The failed check leaves the automatic attempt open. Were it settled here, the successful
    // retry further down would have nothing to run.
    EXPECT_FALSE(page->state().autoSettled);

    fixConfigSources();
    // The task is kept and not awaited yet: it runs up to its first suspension when called, so the
    // busy state can be seen before runTask() lets it finish.
    QCoro::Task<void> retry = page->loadOssConfig();
    EXPECT_TRUE(page->state().configLoading);
    runTask(std::move(retry));
    EXPECT_TRUE(page->state().configReady);
    EXPECT_FALSE(page->state().configFailed);
    EXPECT_FALSE(page->state().errorText.has_value());
    // The retry alone has set the attempt going; nobody called login() again.
    ASSERT_TRUE(settle([&] { return clock.pendingCount() == 1; }));
    clock.advance(300ms);
    ASSERT_TRUE(settle([&] { return calls.contains(QStringLiteral("reset:/home")); }));
}

// Two types have a text of their own. An unknown type and a missing one both end at the general
// text, so a new type never leaves the page without a message.
TEST_F(LoginControllerTest, ConfigurationFailureTexts) {
    const std::pair<std::optional<QString>, QString> cases[] = {
        {QStringLiteral("CONFIG_ERROR"), appLocalizations().cannotGetConfig()},
        {QStringLiteral("API_HOST_ERROR"), appLocalizations().cannotConnectApiHost()},
        {QStringLiteral("UNKNOWN_ERROR"), appLocalizations().cannotGetConfigError()},
        {QStringLiteral("SOMETHING"), appLocalizations().cannotGetConfigError()},
        {std::nullopt, appLocalizations().cannotGetConfigError()},
    };
    for (const auto &[type, text] : cases)
        EXPECT_EQ(LoginController::errorMessageFor(type), text);
}

// What a manual sign-in stores, by the boxes ticked.
TEST_F(LoginControllerTest, ManualSignInStoresByTheBoxes) {
    // The two box flags are what the customer ticks; the fields after them are what must be stored
    // once the sign-in has succeeded.
    struct Case {
        const char *name;
        bool autoBox, rememberBox;
        QString email;
        std::optional<QString> password;
        bool autoLogin, rememberAccount;
    };
    // Either box keeps the e-mail and the password, and each sets just its own flag. With neither,
    // the e-mail is stored as empty and the password entry is gone altogether, hence nullopt.
    const Case cases[] = {
        {"auto", true, false, standin().demoEmail(), standin().demoPassword(), true, false},
        {"remember", false, true, standin().demoEmail(), standin().demoPassword(), false, true},
        {"neither", false, false, QString(), std::nullopt, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Old values are planted in each round, so the "neither" row shows that a sign-in clears
        // what was there instead of merely adding nothing.
        remember(false, false, QStringLiteral("old@x.y"), QStringLiteral("old-password"));
        calls.clear();
        auto page = startPage();
        ASSERT_TRUE(settle([&] { return startSettled(*page) && page->state().configReady; }));
        page->setAutoChosen(c.autoBox);
        page->setRememberChosen(c.rememberBox);
        page->setEmail(standin().demoEmail());
        page->setPassword(standin().demoPassword());
        runTask(page->login());
        ASSERT_TRUE(calls.contains(QStringLiteral("reset:/home")));
        EXPECT_EQ(storedEmail(), c.email);
        EXPECT_EQ(storedPassword(), c.password);
        EXPECT_EQ(storedBool(QStringLiteral("autoLogin")), c.autoLogin);
        EXPECT_EQ(storedBool(QStringLiteral("rememberAccount")), c.rememberAccount);
        EXPECT_FALSE(preferencesFileText().contains("password"));
    }
}

// The remembered password in the system keychain for real (the keychain
// entry of the test suite runs this inside a private session with a
// throw-away keyring); the preferences file never holds it.
TEST_F(LoginControllerTest, TheRememberedPasswordGoesToTheSystemKeychain) {
    // Needs a real, unlocked keyring, so it is skipped unless the variable is set to something.
    if (qEnvironmentVariableIsEmpty("TIDEWELL_KEYCHAIN_TEST"))
        GTEST_SKIP() << "set TIDEWELL_KEYCHAIN_TEST=1 inside a session with an unlocked keyring";
    // The random part of the service name keeps this run apart from other runs and from real
    // entries in the same keyring.
    KeychainCredentialStore keychain(QStringLiteral("TidewellTest-") +
                                     QUuid::createUuid().toString(QUuid::WithoutBraces));
    const QString file = dir.filePath(QStringLiteral("keychain-prefs.json"));
    // Preferences gets the address of a local object, so `keychain` has to outlive it. That is why
    // the last line of the test puts an instance over the fixture's store back in place before
    // `keychain` is destroyed.
    preferences = std::make_unique<Preferences>(file, &keychain);
    {
        auto page = startPage();
        ASSERT_TRUE(settle([&] { return startSettled(*page) && page->state().configReady; }));
        page->setRememberChosen(true);
        page->setEmail(standin().demoEmail());
        page->setPassword(standin().demoPassword());
        runTask(page->login());
        EXPECT_TRUE(calls.contains(QStringLiteral("reset:/home")));
    }
    // Asks the keychain directly, past Preferences, so a value merely held in memory there cannot
    // pass for a stored one.
    const CredentialReply held = runTask(keychain.read(Preferences::passwordCredentialKey()));
    EXPECT_TRUE(held.ok);
    EXPECT_EQ(held.value, standin().demoPassword());
    // A second page reads it back from the keychain.
    {
        auto page = startPage();
        ASSERT_TRUE(settle([&] { return startSettled(*page); }));
        EXPECT_EQ(page->state().password, standin().demoPassword());
    }
    // Writes may still be waiting inside Preferences; without the flush the file could be searched
    // too early and prove nothing.
    preferences->flush();
    QFile text(file);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_FALSE(text.readAll().contains(standin().demoPassword().toUtf8()));
    // The keyring outlives the process, so the test takes its own entry out again.
    EXPECT_TRUE(runTask(keychain.remove(Preferences::passwordCredentialKey())).ok);
    preferences = std::make_unique<Preferences>(dir.filePath(QStringLiteral("prefs.json")), &store);
}

// Ticking a box while the other is ticked is ignored; the tick does not move over. To switch, the
// first must be cleared, as the middle step does.
TEST_F(LoginControllerTest, TheBoxesExcludeEachOther) {
    LoginController page(context());
    page.setRememberChosen(true);
    page.setAutoChosen(true); // locked while "Remember me" is ticked
    EXPECT_FALSE(page.state().autoChosen);
    page.setRememberChosen(false);
    page.setAutoChosen(true);
    EXPECT_TRUE(page.state().autoChosen);
    page.setRememberChosen(true);
    EXPECT_FALSE(page.state().rememberChosen);
}

TEST_F(LoginControllerTest, AFailingCredentialStoreRemembersNothingAndSignsIn) {
    // Set up before the page exists, so the search for the password covers the lines of the whole
    // run.
    LogCapture log;
    auto page = startPage();
    ASSERT_TRUE(settle([&] { return page->state().configReady; }));
    // The failure begins only after the start, so it hits the writing that follows a successful
    // sign-in and not the reading before it.
    store.setFailure(QStringLiteral("no secret service"));
    page->setRememberChosen(true);
    page->setEmail(standin().demoEmail());
    page->setPassword(standin().demoPassword());
    runTask(page->login());
    EXPECT_TRUE(calls.contains(QStringLiteral("reset:/home")));
    // When the store refuses the password, the clear-text file must not serve as a substitute.
    EXPECT_FALSE(preferencesFileText().contains(standin().demoPassword().toUtf8()));
    for (const QString &line : log.lines)
        EXPECT_FALSE(line.contains(standin().demoPassword())) << line.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("\"password\" could not be written")));
}

TEST_F(LoginControllerTest, AFailedManualSignInShowsThePanelTextAndKeepsEverything) {
    LogCapture log;
    remember(false, true, standin().demoEmail(), QStringLiteral("stored-one"));
    auto page = startPage();
    ASSERT_TRUE(settle([&] { return page->state().configReady; }));
    // Only the password is typed. The e-mail is already in the form, since "remember" was stored.
    page->setPassword(QStringLiteral("wrong password"));
    runTask(page->login());
    EXPECT_EQ(page->state().errorText, QStringLiteral("登录失败: 邮箱或密码错误"));
    EXPECT_FALSE(page->state().signingIn);
    EXPECT_EQ(page->state().password, QStringLiteral("wrong password"));
    // Storing belongs to a successful sign-in. If it happened earlier, the refused password would
    // have replaced the working one.
    EXPECT_EQ(storedPassword(), QStringLiteral("stored-one"));
    EXPECT_EQ(storedBool(QStringLiteral("rememberAccount")), true);
    EXPECT_FALSE(calls.contains(QStringLiteral("reset:/home")));
    EXPECT_TRUE(log.contains(QStringLiteral("manual sign-in ended with a failure: 登录失败")));
    for (const QString &line : log.lines)
        EXPECT_FALSE(line.contains(QStringLiteral("wrong password"))) << line.toStdString();
}

TEST_F(LoginControllerTest, ASignInThatTimesOutShowsTheTimeOutTextAlone) {
    // In the interface's language.
    const EnglishAfterwards englishAfterwards;
    AppLocalizations::load(*LocaleId::fromString(QStringLiteral("zh_CN")));
    auto page = startPage();
    ASSERT_TRUE(settle([&] { return page->state().configReady; }));
    // A receive limit of no time at all runs out at the next turn of the
    // event loop; the panel answers long after.
    HttpTimeouts limits;
    // Shortened only once the configuration is there; set any earlier, the limit would cut off the
    // check as well.
    limits.receive = std::chrono::milliseconds(0);
    api->setTimeouts(limits);
    // The late answer is a success with a token. Had the page waited for it, the sign-in would
    // have gone through, so the missing "reset:/home" shows that the request was given up.
    standin().script(QStringLiteral("/api/v1/passport/auth/login"), 200,
                     R"({"data":{"auth_data":"late"}})", 1, 1200);
    page->setEmail(standin().demoEmail());
    page->setPassword(standin().demoPassword());
    runTask(page->login());
    // Unlike a refusal by the panel, a time-out is shown without the "登录失败: " lead.
    EXPECT_EQ(page->state().errorText, QStringLiteral("网络连接超时，请检查网络后重试"));
    EXPECT_FALSE(page->state().signingIn);
    EXPECT_FALSE(calls.contains(QStringLiteral("reset:/home")));
}

TEST_F(LoginControllerTest, AFailureTextLosesEveryExceptionPrefix) {
    auto page = startPage();
    ASSERT_TRUE(settle([&] { return page->state().configReady; }));
    // Two prefixes in one message: removing both turns "Exception: a Exception: b" into "a b",
    // while removing just the first would leave "a Exception: b".
    standin().scriptJson(QStringLiteral("/api/v1/passport/auth/login"), 422,
                         Json::parse(R"({"message":"Exception: a Exception: b"})"));
    page->setEmail(standin().demoEmail());
    page->setPassword(standin().demoPassword());
    runTask(page->login());
    ASSERT_TRUE(page->state().errorText.has_value());
    EXPECT_FALSE(page->state().errorText->contains(QStringLiteral("Exception: ")));
    EXPECT_TRUE(page->state().errorText->endsWith(QStringLiteral("a b")));
}

TEST_F(LoginControllerTest, AWrongStoredPasswordIsTriedOnce) {
    remember(true, false, standin().demoEmail(), QStringLiteral("not it"));
    auto page = startPage();
    ASSERT_TRUE(settle([&] { return clock.pendingCount() == 1; }));
    clock.advance(300ms);
    ASSERT_TRUE(settle([&] { return page->state().autoSettled && !page->state().autoRunning; }));
    EXPECT_EQ(page->state().errorText, QStringLiteral("登录失败: 邮箱或密码错误"));
    EXPECT_EQ(signIns(), 1);
    // Both calls can start an attempt that is still open, as the retry after a failed check shows.
    // Here autoSettled has to hold them back, or a wrong stored password would be sent again with
    // each new check.
    runTask(page->checkAndAttemptAutoLogin());
    runTask(page->loadOssConfig());
    clock.advance(1000ms);
    drainEvents(); // nothing may follow
    EXPECT_EQ(signIns(), 1);
}

TEST_F(LoginControllerTest, NothingIsReadOrFetchedBeforeTheWindowsFirstFrame) {
    remember(true, false, standin().demoEmail(), standin().demoPassword());
    Completer<bool> frame;
    ScreenContext s = context();
    s.shell.waitForFirstFrame = [frame]() mutable -> QCoro::Task<void> {
        // The captures of a lambda coroutine live in the closure, not in the coroutine's frame.
        // `frame` is therefore used before the first suspension, and only the local task is
        // awaited after that.
        QCoro::Task<bool> waiting = frame.future();
        co_await waiting;
    };
    LoginController page(s);
    page.start();
    // Gives a page that did not wait the chance to show itself; without turning the event loop,
    // the checks below would pass for any page.
    drainEvents();
    EXPECT_FALSE(page.state().credentialsLoaded);
    EXPECT_FALSE(page.state().configLoading);
    EXPECT_TRUE(standin().requests(QStringLiteral("/config.b64")).empty());

    frame.complete(true);
    ASSERT_TRUE(settle([&] { return startSettled(page); }));
    EXPECT_EQ(page.state().email, standin().demoEmail());
    EXPECT_TRUE(page.state().configReady);
}

TEST_F(LoginControllerTest, SignInWaitsForTheStartUpAndShowsBusyMeanwhile) {
    // Must be set before the page signs in: login() then stops at the unfinished start-up until
    // `startup` is completed.
    startupDone = false;
    auto page = startPage();
    ASSERT_TRUE(settle([&] { return page->state().configReady; }));
    page->setEmail(standin().demoEmail());
    page->setPassword(standin().demoPassword());
    QCoro::Task<void> signing = page->login();
    // Busy from the call on and not from the first request, so the button reacts although nothing
    // has been sent yet.
    EXPECT_TRUE(page->state().signingIn);
    drainEvents();
    EXPECT_EQ(signIns(), 0);
    startup.complete(true);
    runTask(std::move(signing));
    EXPECT_TRUE(calls.contains(QStringLiteral("reset:/home")));
}

TEST_F(LoginControllerTest, WhatIsTypedWhileSigningInIsNotRemembered) {
    startupDone = false;
    auto page = startPage();
    ASSERT_TRUE(settle([&] { return startSettled(*page) && page->state().configReady; }));
    page->setRememberChosen(true);
    page->setEmail(standin().demoEmail());
    page->setPassword(standin().demoPassword());
    // login() has to keep the e-mail and password as they are at this call. It is suspended while
    // both fields gain an "x"; if it read the state again on waking, the altered values would be
    // sent or stored.
    QCoro::Task<void> signing = page->login();
    ASSERT_TRUE(page->state().signingIn);
    // The panel is slow to answer; the customer types on meanwhile.
    page->setEmail(standin().demoEmail() + QStringLiteral("x"));
    page->setPassword(standin().demoPassword() + QStringLiteral("x"));
    startup.complete(true);
    runTask(std::move(signing));
    ASSERT_TRUE(calls.contains(QStringLiteral("reset:/home")));
    EXPECT_EQ(storedEmail(), standin().demoEmail()) << "what signed in";
    EXPECT_EQ(storedPassword(), standin().demoPassword()) << "what signed in";
}

TEST_F(LoginControllerTest, ALostHostIsFoundAgainBeforeSigningIn) {
    auto page = startPage();
    ASSERT_TRUE(settle([&] { return page->state().configReady; }));
    // The configuration still counts as ready, so login() is accepted and has to notice the empty
    // host itself and look for a new one before sending.
    api->updateBaseUrl(QString());
    page->setEmail(standin().demoEmail());
    page->setPassword(standin().demoPassword());
    runTask(page->login());
    EXPECT_TRUE(calls.contains(QStringLiteral("reset:/home")));
    EXPECT_FALSE(api->baseUrl()->isEmpty());
}

TEST_F(LoginControllerTest, APageClosedDuringTheCheckChangesNothing) {
    standin().script(QStringLiteral("/config.b64"), 200, QByteArray(), 1, 300, true);
    int changes = 0;
    auto page = startPage();
    // Connected after startPage() has returned, so changes made inside start() are not counted.
    QObject::connect(page.get(), &LoginController::changed, [&changes] { ++changes; });
    ASSERT_TRUE(settle([&] { return page->state().configLoading; }));
    page.reset();
    // The result is deliberately not asserted: the check may end with the page or go on to its
    // next request. The wait just gives late work the time to reach a page that is gone.
    settle(
        [&] { return !standin().requests(QStringLiteral("/api/v1/guest/comm/config")).empty(); });
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(calls.filter(QStringLiteral("reset")).isEmpty());
}

} // namespace
} // namespace tw::test
