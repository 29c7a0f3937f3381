/*
 * Holds the state of a password reset and runs its two requests, mailing the code and the reset
 * itself, as coroutines. Text setters fill the state silently; other changes go through update(),
 * whose changed() lets the page redraw. Both requests share the loading flag, so neither starts
 * while the other is running, and a failure of either ends as text in errorText.
 */
#include "pages/account/reset_password_controller.h"

#include "common/error_text.h"
#include "l10n/app_localizations.h"
#include "log/common_print.h"
#include "log/spawn_logged.h"
#include "panel/api_service.h"

#include <QPointer>

namespace tw {

ResetPasswordController::ResetPasswordController(const Parts &parts, QObject *parent)
    : QObject(parent)
    , m_parts(parts) {}

void ResetPasswordController::update(const std::function<void(State &)> &change) {
    // The change is complete before the signal goes out, so a slot that reads state() sees all the
    // new values together.
    change(m_state);
    emit changed();
}

void ResetPasswordController::togglePasswordHidden() {
    update([](State &s) { s.passwordHidden = !s.passwordHidden; });
}

QCoro::Task<void> ResetPasswordController::sendEmailVerificationCode() {
    if (m_state.countingDown || m_state.loading)
        co_return;
    if (m_state.email.isEmpty()) {
        update([](State &s) { s.errorText = appLocalizations().pleaseInputEmail(); });
        co_return;
    }
    // The controller can be destroyed while the request is awaited. self is null then, and no
    // member may be touched after that.
    QPointer<ResetPasswordController> self(this);
    update([](State &s) {
        s.loading = true;
        s.errorText.reset();
    });
    QCoro::Task<std::optional<QString>> sending =
        account::requestEmailCode(m_parts.api, m_state.email);
    const std::optional<QString> failure = co_await sending;
    if (!self)
        co_return;
    update([&failure](State &s) {
        s.loading = false;
        s.errorText = failure;
        if (!failure) {
            s.countingDown = true;
            s.countdown = 60;
        }
    });
    if (failure)
        co_return;
    // Sixty calls take the countdown from 60 to 0; the 61st finds 0, clears countingDown so that a
    // code can be requested again, and returns false.
    std::function<bool()> step = [this] {
        if (m_state.countdown > 0) {
            update([](State &s) { --s.countdown; });
            return true;
        }
        update([](State &s) { s.countingDown = false; });
        return false;
    };
    spawnLogged(account::runCountdown(m_parts.clock, this, std::move(step)),
                QStringLiteral("reset code countdown"));
    emit message(appLocalizations().emailCodeSendSuccess());
}

QCoro::Task<void> ResetPasswordController::resetPassword() {
    if (m_state.loading)
        co_return;
    QPointer<ResetPasswordController> self(this);
    update([](State &s) {
        s.loading = true;
        s.errorText.reset();
    });
    std::optional<QString> failure;
    try {
        QCoro::Task<void> resetting =
            m_parts.api->resetPassword(m_state.email, m_state.emailCode, m_state.password);
        co_await resetting;
    } catch (...) {
        // The exception is current only inside this handler, so its text is kept in failure for
        // the update below.
        failure = withoutExceptionText(describeError(std::current_exception()));
        commonPrint().log(QStringLiteral("password reset failed: ") + *failure);
    }
    if (!self)
        co_return;
    update([&failure](State &s) {
        if (failure)
            s.errorText = *failure;
        s.loading = false;
    });
    if (!failure)
        emit succeeded();
}

} // namespace tw
