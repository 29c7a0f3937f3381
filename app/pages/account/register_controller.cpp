/*
 * Takes a new account from the panel's guest rules to the home page, through coroutines that share
 * one State. The field setters write the State silently, while update() changes it and emits
 * changed() so that a listener can redraw. One busy flag keeps the code request and the
 * registration from overlapping. The controller may be destroyed during a wait, so the coroutines
 * test a QPointer before they touch members again.
 */
#include "pages/account/register_controller.h"

#include "common/error_text.h"
#include "l10n/app_localizations.h"
#include "log/common_print.h"
#include "log/spawn_logged.h"
#include "models/route_names.h"
#include "panel/api_service.h"

#include <QPointer>

namespace tw {

RegisterController::RegisterController(const Parts &parts, QObject *parent)
    : QObject(parent)
    , m_parts(parts) {}

// Emits once however many fields the change sets, so listeners don't see a half-made state.
void RegisterController::update(const std::function<void(State &)> &change) {
    change(m_state);
    emit changed();
}

void RegisterController::start() {
    if (m_started)
        return;
    m_started = true;
    spawnLogged(initConfig(), QStringLiteral("registration settings"));
}

QCoro::Task<void> RegisterController::initConfig() {
    QPointer<RegisterController> self(this);
    // Stays empty when the fetch throws. The State's defaults then stand: no code, no required
    // invitation, no domain list, and the form still opens, with the error shown.
    std::optional<GuestConfig> data;
    try {
        QCoro::Task<GuestConfig> fetching = m_parts.api->fetchEmailWhitelistConfig();
        data = co_await fetching;
    } catch (...) {
        commonPrint().log(QStringLiteral("registration settings unavailable: ") +
                          describeError(std::current_exception()));
    }
    if (!self)
        co_return;
    if (data)
        updateConfigFromData(*data);
    else
        m_state.errorText = QStringLiteral("获取配置失败，请稍后重试");
    m_state.configLoading = false;
    emit changed();
}

// Emits nothing itself: initConfig() emits changed() after it, together with the end of loading.
void RegisterController::updateConfigFromData(const GuestConfig &data) {
    m_state.codeRequired = data.emailVerify;
    m_state.inviteRequired = data.inviteForce;
    m_state.suffixes.clear();
    for (const QString &suffix : data.emailWhitelistSuffix)
        if (!suffix.isEmpty())
            m_state.suffixes << suffix;
    m_state.selectedSuffix = m_state.suffixes.isEmpty()
                                 ? std::nullopt
                                 : std::optional<QString>(m_state.suffixes.first());
}

void RegisterController::updateEmail(const QString &fieldText) {
    if (!m_state.suffixes.isEmpty() && m_state.selectedSuffix) {
        m_state.localPart = fieldText.section(u'@', 0, 0).trimmed();
        m_state.fullEmail = m_state.localPart + *m_state.selectedSuffix;
    } else {
        m_state.localPart = fieldText.trimmed();
        m_state.fullEmail = m_state.localPart;
    }
}

void RegisterController::selectSuffix(const QString &suffix) {
    update([&suffix](State &s) {
        s.selectedSuffix = suffix;
        s.fullEmail = s.localPart + suffix;
    });
}

void RegisterController::togglePasswordHidden() {
    update([](State &s) { s.passwordHidden = !s.passwordHidden; });
}

QCoro::Task<void> RegisterController::sendEmailVerificationCode() {
    if (m_state.countingDown || m_state.busy)
        co_return;
    // With a domain list the address is never empty: nothing typed is what counts.
    if (m_state.fullEmail.isEmpty() || m_state.localPart.isEmpty()) {
        update([](State &s) { s.errorText = appLocalizations().emailInput(); });
        co_return;
    }
    QPointer<RegisterController> self(this);
    update([](State &s) {
        s.busy = true;
        s.errorText.reset();
    });
    QCoro::Task<std::optional<QString>> sending =
        account::requestEmailCode(m_parts.api, m_state.fullEmail);
    const std::optional<QString> failure = co_await sending;
    if (!self)
        co_return;
    // An empty failure means the code was sent, so the same assignment either reports the error or
    // leaves it cleared.
    update([&failure](State &s) {
        s.busy = false;
        s.errorText = failure;
        if (!failure) {
            s.countingDown = true;
            s.secondsLeft = 60;
        }
    });
    if (failure)
        co_return;
    startCountDown();
    emit message(appLocalizations().emailCodeSendSuccess());
}

void RegisterController::startCountDown() {
    // At 1 the step lowers the count to 0 and returns true; the next step ends the countdown and
    // returns false. So 0 is still shown for one step.
    std::function<bool()> step = [this] {
        if (m_state.secondsLeft > 0) {
            update([](State &s) { --s.secondsLeft; });
            return true;
        }
        update([](State &s) { s.countingDown = false; });
        return false;
    };
    spawnLogged(account::runCountdown(m_parts.clock, this, std::move(step)),
                QStringLiteral("registration code countdown"));
}

QCoro::Task<void> RegisterController::registerAccount() {
    if (m_state.busy)
        co_return;
    QPointer<RegisterController> self(this);
    update([](State &s) {
        s.busy = true;
        s.errorText.reset();
    });
    // Copies in the coroutine's frame: the writes after the registration still have their values
    // if the controller is destroyed meanwhile.
    const State sent = m_state;
    const Parts parts = m_parts;
    std::optional<QString> failure;
    try {
        const std::optional<QString> code =
            sent.codeRequired ? std::optional<QString>(sent.emailCode) : std::nullopt;
        QCoro::Task<AuthData> registering =
            parts.api->registerAccount(sent.fullEmail, code, sent.inviteCode, sent.password);
        co_await registering;
        // Stored as a sign-in with "Remember me" would; a failing write is only logged.
        QCoro::Task<void> storing = account::writeRemembered(
            parts.preferences, RememberedSignIn{false, true, sent.fullEmail, sent.password});
        // Comes before the check on the controller: the account exists by now, so its credentials
        // are stored even if the page was closed.
        co_await storing;
        if (!self)
            co_return;
        // A failing sign-in lands in the same catch as a failing registration, although the
        // account has then been created and remembered.
        QCoro::Task<void> signing = autoLogin();
        co_await signing;
    } catch (...) {
        failure = withoutExceptionText(describeError(std::current_exception()));
        commonPrint().log(QStringLiteral("registration failed: ") + *failure);
    }
    if (!self)
        co_return;
    update([&failure](State &s) {
        if (failure)
            s.errorText = *failure;
        s.busy = false;
    });
}

QCoro::Task<void> RegisterController::autoLogin() {
    QPointer<RegisterController> self(this);
    const Parts parts = m_parts;
    QCoro::Task<void> starting = parts.waitForStartup();
    co_await starting;
    if (!self)
        co_return;
    // Reads the State after the start-up wait, hence the check above.
    QCoro::Task<AuthData> signing = parts.api->login(m_state.fullEmail, m_state.password);
    co_await signing;
    if (!self)
        co_return;
    // The tray and the first home page are left as they are.
    // The account pages' resetTo acts on the root navigator, from no page.
    parts.routes.resetTo(nullptr, routes::kHome);
}

} // namespace tw
