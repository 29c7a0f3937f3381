/*
 * Runs the sign-in page's start sequence and both kinds of sign-in over one shared State. start()
 * goes through the stored data, the panel-host check and, where the stored data asks for it, an
 * update check and the automatic sign-in; a manual login() ends in the same signIn(). The stored
 * data has to be loaded before the host check, whose success triggers the automatic attempt. The
 * flags configReady, autoRunning, autoSettled and signingIn decide which path may run. Coroutines
 * that touch members after an await first test a QPointer to the controller, which may be gone by
 * then.
 */
#include "pages/account/login_controller.h"

#include "common/error_text.h"
#include "l10n/app_localizations.h"
#include "log/common_print.h"
#include "log/spawn_logged.h"
#include "models/route_names.h"
#include "panel/api_service.h"
#include "panel/config_service.h"

#include <QPointer>

namespace tw {

namespace {

constexpr std::chrono::milliseconds kAutoLoginPause{300};
constexpr std::chrono::milliseconds kUpdateDialogPause{800};

// The remembered sign-in; none when it cannot be read, which is logged (the
// page then simply starts empty and signs in by hand).
[[nodiscard]] QCoro::Task<std::optional<RememberedSignIn>>
readRememberedOrNone(Preferences *preferences) {
    // The await stands inside the try: a failure raised while the file is read surfaces there, not
    // where the task is created.
    try {
        QCoro::Task<RememberedSignIn> reading = account::readRemembered(preferences);
        co_return co_await reading;
    } catch (...) {
        commonPrint().log(QStringLiteral("the remembered sign-in could not be read: ") +
                          describeError(std::current_exception()));
    }
    co_return std::nullopt;
}

// The automatic sign-in is chosen and has what it needs.
bool signsInAutomatically(const RememberedSignIn &stored) {
    // rememberAccount plays no part: with only that flag set the fields are filled, but the
    // customer signs in by hand.
    return stored.autoLogin && !stored.email.isEmpty() && !stored.password.isEmpty();
}

} // namespace

LoginController::LoginController(const Parts &parts, QObject *parent)
    : QObject(parent)
    , m_parts(parts) {}

// Applies the whole change before the one signal, so a listener never draws a half-made state.
// Steps that set several flags group them in one call for this reason.
void LoginController::update(const std::function<void(State &)> &change) {
    change(m_state);
    emit changed();
}

// Stores without `changed`, as setPassword() does: the text comes from the field, so there is
// nothing to redraw.
void LoginController::setEmail(const QString &text) {
    m_state.email = text;
}

void LoginController::setPassword(const QString &text) {
    m_state.password = text;
}

void LoginController::setRememberChosen(bool chosen) {
    // The two boxes exclude each other: a box is locked while the other is ticked.
    if (m_state.autoChosen)
        return;
    update([chosen](State &s) { s.rememberChosen = chosen; });
}

// The mirror of setRememberChosen(). Together they keep at most one box ticked, and a refused tick
// emits nothing.
void LoginController::setAutoChosen(bool chosen) {
    if (m_state.rememberChosen)
        return;
    update([chosen](State &s) { s.autoChosen = chosen; });
}

void LoginController::togglePasswordHidden() {
    update([](State &s) { s.passwordHidden = !s.passwordHidden; });
}

// configReady is false while a host check runs as well, so a retry blocks signing in until it has
// answered.
bool LoginController::acceptsManualSignIn() const {
    return m_state.configReady && !m_state.autoRunning && !m_state.signingIn;
}

void LoginController::start() {
    if (m_started)
        return;
    m_started = true;
    spawnLogged(initializeApp(), QStringLiteral("sign-in start"));
}

QCoro::Task<void> LoginController::initializeApp() {
    // Becomes null when the controller is destroyed. The coroutine can outlive it, so `self` is
    // tested after an await before `this` is used.
    QPointer<LoginController> self(this);
    try {
        // Calling an empty std::function throws, so an unset wait is skipped.
        if (m_parts.waitForFirstFrame) {
            QCoro::Task<void> framing = m_parts.waitForFirstFrame();
            co_await framing;
            if (!self)
                co_return;
        }
        QCoro::Task<void> loading = loadSavedCredentials();
        co_await loading;
        if (!self)
            co_return;
        // Comes after the credentials: its success starts checkAndAttemptAutoLogin(), which
        // returns at once unless credentialsLoaded is set. The other way round, the automatic
        // sign-in would not start.
        QCoro::Task<void> checking = loadOssConfig();
        co_await checking;
    } catch (...) {
        if (!self)
            co_return;
        const QString text = describeError(std::current_exception());
        commonPrint().log(QStringLiteral("sign-in start failed: ") + text);
        // Settling here keeps a later successful retry of the host check from starting an
        // automatic sign-in after a broken start.
        update([&text](State &s) {
            s.errorText = QStringLiteral("初始化失败: ") + text;
            s.autoSettled = true;
        });
    }
}

QCoro::Task<void> LoginController::loadSavedCredentials() {
    QPointer<LoginController> self(this);
    QCoro::Task<std::optional<RememberedSignIn>> reading =
        readRememberedOrNone(m_parts.preferences);
    const std::optional<RememberedSignIn> read = co_await reading;
    if (!self)
        co_return;
    // credentialsLoaded stays false, but initializeApp() still goes on to the host check, so
    // signing in by hand remains possible.
    if (!read) {
        update([](State &s) { s.autoSettled = true; });
        co_return;
    }
    const RememberedSignIn &stored = *read;
    bool filled = false;
    if (!stored.email.isEmpty()) {
        m_state.email = stored.email;
        filled = true;
        // autoLogin wins when both flags are stored: true and true give autoChosen true and
        // rememberChosen false, which keeps the boxes exclusive.
        if (stored.autoLogin) {
            m_state.autoChosen = true;
            m_state.rememberChosen = false;
        } else if (stored.rememberAccount) {
            m_state.rememberChosen = true;
            m_state.autoChosen = false;
        }
    }
    // A legacy password can be read with neither flag set; it is then kept out of the field.
    if (!stored.password.isEmpty() && (stored.autoLogin || stored.rememberAccount)) {
        m_state.password = stored.password;
        filled = true;
    }
    m_state.credentialsLoaded = true;
    // Settled at once when no automatic sign-in can follow, for example with autoLogin set but an
    // empty password.
    if (!signsInAutomatically(stored))
        m_state.autoSettled = true;
    if (filled)
        emit fieldsFilled();
    emit changed();
}

QString LoginController::errorMessageFor(const std::optional<QString> &lastErrorType) {
    const AppLocalizations &l = appLocalizations();
    // An empty optional equals neither string, so a missing type gets the general text, as an
    // unknown one does.
    if (lastErrorType == QStringLiteral("CONFIG_ERROR"))
        return l.cannotGetConfig();
    if (lastErrorType == QStringLiteral("API_HOST_ERROR"))
        return l.cannotConnectApiHost();
    return l.cannotGetConfigError();
}

QCoro::Task<void> LoginController::loadOssConfig() {
    if (m_state.configLoading)
        co_return;
    QPointer<LoginController> self(this);
    // Clearing configReady before the await holds back both kinds of sign-in until this check
    // answers.
    update([](State &s) {
        s.configLoading = true;
        s.configReady = false;
        s.errorText.reset();
    });
    std::optional<QString> failure;
    bool available = false;
    try {
        QCoro::Task<bool> checking = m_parts.config->checkAvailability();
        available = co_await checking;
    } catch (...) {
        failure = describeError(std::current_exception());
        commonPrint().log(QStringLiteral("panel host check failed: ") + *failure);
    }
    if (!self)
        co_return;
    if (failure) {
        m_state.errorText = *failure; // the check's own text, unchanged
    } else if (!available) {
        m_state.errorText = errorMessageFor(m_parts.config->lastErrorType());
    }
    // An exception leaves `available` false, so a failed check and a negative answer both end with
    // configFailed set. The fields are written directly, and the one `changed` below shows them
    // together.
    m_state.configReady = available && !failure;
    m_state.configFailed = !m_state.configReady;
    m_state.configLoading = false;
    emit changed();
    // Not awaited: the check is over for its caller while the automatic sign-in goes on. After a
    // retry, autoSettled stops a second attempt.
    if (m_state.configReady)
        spawnLogged(checkAndAttemptAutoLogin(), QStringLiteral("automatic sign-in"));
}

QCoro::Task<void> LoginController::checkAndAttemptAutoLogin() {
    if (!m_state.credentialsLoaded || !m_state.configReady || m_state.autoRunning ||
        m_state.autoSettled)
        co_return;
    QPointer<LoginController> self(this);
    // The stored values, not the fields: the customer may have edited them.
    QCoro::Task<std::optional<RememberedSignIn>> reading =
        readRememberedOrNone(m_parts.preferences);
    const std::optional<RememberedSignIn> stored = co_await reading;
    if (!self)
        co_return;
    if (stored && signsInAutomatically(*stored)) {
        spawnLogged(attemptAutoLoginIfNeeded(), QStringLiteral("automatic sign-in"));
        co_return;
    }
    update([](State &s) { s.autoSettled = true; });
}

QCoro::Task<void> LoginController::attemptAutoLoginIfNeeded() {
    // Tested again because the state may have changed during the read before this. No await lies
    // between this test and setting autoRunning, so two overlapping calls cannot both pass.
    if (!m_state.configReady || m_state.autoRunning || m_state.autoSettled)
        co_return;
    QPointer<LoginController> self(this);
    // Set before the update check, so a manual sign-in is already refused while that check runs.
    update([](State &s) { s.autoRunning = true; });

    QCoro::Task<bool> asking = checkForUpdate();
    const bool offered = co_await asking;
    if (!self)
        co_return;
    if (offered) {
        // The update dialog replaces the automatic sign-in.
        update([](State &s) {
            s.autoRunning = false;
            s.autoSettled = true;
        });
        co_return;
    }
    QCoro::Task<void> pausing = account::waitOn(m_parts.clock, kAutoLoginPause);
    co_await pausing;
    if (!self)
        co_return;
    std::optional<QString> failure;
    try {
        QCoro::Task<void> signing = signIn(true);
        co_await signing;
    } catch (...) {
        failure = withoutExceptionText(describeError(std::current_exception()));
    }
    if (!self)
        co_return;
    // Reached after success, failure and a signIn() that just stopped. autoRunning has to drop in
    // all three cases, or acceptsManualSignIn() would stay false.
    update([&failure](State &s) {
        if (failure)
            s.errorText = *failure;
        s.autoRunning = false;
        s.autoSettled = true;
    });
}

QCoro::Task<bool> LoginController::checkForUpdate() {
    QPointer<LoginController> self(this);
    try {
        QCoro::Task<std::optional<Json>> checking = m_parts.checkForUpdate();
        const std::optional<Json> offer = co_await checking;
        if (!offer)
            co_return false;
        // attemptAutoLoginIfNeeded() tests its own pointer before it looks at this answer.
        if (!self)
            co_return true;
        // The pause is awaited here, so the caller gets true only after offerUpdate() was called;
        // autoRunning stays set through these 800 ms.
        QCoro::Task<void> pausing = account::waitOn(m_parts.clock, kUpdateDialogPause);
        co_await pausing;
        if (!self)
            co_return true;
        update([](State &s) { s.autoSettled = true; });
        m_parts.offerUpdate(*offer);
        co_return true;
    } catch (...) {
        // A failed check counts as no update: the sign-in goes on.
        commonPrint().log(QStringLiteral("update check before the automatic sign-in failed: ") +
                          describeError(std::current_exception()));
        co_return false;
    }
}

QCoro::Task<void> LoginController::login() {
    if (!acceptsManualSignIn())
        co_return;
    QPointer<LoginController> self(this);
    try {
        QCoro::Task<void> signing = signIn(false);
        co_await signing;
    } catch (...) {
        // signIn showed it; the page needs nothing more.
        commonPrint().log(QStringLiteral("manual sign-in ended with a failure: ") +
                          describeError(std::current_exception()));
    }
    // signIn() sets signingIn but does not clear it. If it stopped early, for example on an empty
    // password, the flag was not set and no signal is needed.
    if (self && m_state.signingIn)
        update([](State &s) { s.signingIn = false; });
}

QCoro::Task<void> LoginController::signIn(bool isAutoLogin) {
    // The automatic call arrives with autoRunning already set by its caller, so that flag turns
    // away only a manual one.
    if (!m_state.configReady || (m_state.autoRunning && !isAutoLogin))
        co_return;
    if (m_state.email.isEmpty() || m_state.password.isEmpty())
        co_return; // the manual call was validated by the page; the automatic one just stops
    QPointer<LoginController> self(this);
    if (!isAutoLogin) {
        update([](State &s) {
            s.signingIn = true;
            s.errorText.reset();
        });
    }
    // The texts as they were when the sign-in began.
    const QString email = m_state.email;
    const QString password = m_state.password;
    // These copies live in the coroutine, so the request after the host check below needs nothing
    // from the controller, and edits made meanwhile do not change what is sent.
    const Parts parts = m_parts;
    try {
        // Nothing is applied while the engine is still starting.
        QCoro::Task<void> starting = parts.waitForStartup();
        co_await starting;
        if (!self)
            co_return;
        // Without a base URL the host check runs first. Its failure is thrown as an ApiError, so
        // it takes the same path through the catch below as a refused sign-in.
        if (!parts.api->baseUrl() || parts.api->baseUrl()->isEmpty()) {
            QCoro::Task<bool> checking = parts.config->checkAvailability();
            if (!co_await checking)
                throw ApiError(errorMessageFor(parts.config->lastErrorType()));
        }
        QCoro::Task<AuthData> signing = parts.api->login(email, password);
        co_await signing;
        // Saved before the route changes, since leaving the page can end this object. An automatic
        // sign-in started from stored data and writes nothing back.
        if (!isAutoLogin && self) {
            // What signed in, not what the fields hold by now.
            QCoro::Task<void> saving = saveCredentials(email, password);
            co_await saving;
        }
        // Covers both awaits above: when the page is gone, the tray, the first home page and the
        // route stay untouched.
        if (!self)
            co_return;
        parts.updateTray();
        account::openHomeOnDashboard(*parts.store);
        // The account pages' resetTo acts on the root navigator, from no page.
        parts.routes.resetTo(nullptr, routes::kHome);
    } catch (...) {
        // With the page gone there is nobody to show the failure to, so it ends here without being
        // passed on.
        if (!self)
            co_return;
        const QString text = withoutExceptionText(describeError(std::current_exception()));
        commonPrint().log(QStringLiteral("sign-in failed: ") + text);
        // An automatic failure is shown by attemptAutoLoginIfNeeded(), which sets the text
        // together with dropping its lock.
        if (!isAutoLogin)
            update([&text](State &s) { s.errorText = text; });
        throw;
    }
}

QCoro::Task<void> LoginController::saveCredentials(QString email, QString password) {
    RememberedSignIn data;
    // The boxes count as they are now, after the panel accepted, while the e-mail and password
    // date from the start of the sign-in. The values go in the struct's order: autoLogin,
    // rememberAccount, e-mail, password.
    if (m_state.autoChosen) {
        data = {true, false, std::move(email), std::move(password)};
    } else if (m_state.rememberChosen) {
        data = {false, true, std::move(email), std::move(password)};
    }
    // Neither box: the empty e-mail, no password entry, both flags false.
    QCoro::Task<void> writing = account::writeRemembered(m_parts.preferences, std::move(data));
    co_await writing;
}

} // namespace tw
