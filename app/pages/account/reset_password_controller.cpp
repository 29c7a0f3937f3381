#include "pages/account/reset_password_controller.h"

#include "controller/controller_tasks.h"
#include "l10n/app_localizations.h"
#include "panel/api_service.h"
#include "log/common_print.h"

#include <QPointer>

namespace tw {

namespace {

constexpr std::chrono::seconds kCountDownStep{1};

QString shown(const std::exception_ptr &error) {
    return account::failureText(error).remove(QStringLiteral("Exception: "));
}

} // namespace

ResetPasswordController::ResetPasswordController(AccountServices services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services)) {}

void ResetPasswordController::update(const std::function<void(State &)> &change) {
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
    QPointer<ResetPasswordController> self(this);
    update([](State &s) {
        s.loading = true;
        s.errorText.reset();
    });
    std::optional<QString> failure;
    try {
        QCoro::Task<void> sending = m_services.api->sendEmailVerify(m_state.email);
        co_await sending;
    } catch (...) {
        failure = shown(std::current_exception());
    }
    if (!self)
        co_return;
    if (failure) {
        update([&failure](State &s) {
            s.errorText = *failure;
            s.loading = false;
        });
        co_return;
    }
    update([](State &s) {
        s.countingDown = true;
        s.countdown = 60;
        s.loading = false;
    });
    spawnLogged(countDown(), QStringLiteral("reset code countdown"));
    emit message(appLocalizations().emailCodeSendSuccess());
}

// A chain of one-second waits; the chain ends with the page.
QCoro::Task<void> ResetPasswordController::countDown() {
    QPointer<ResetPasswordController> self(this);
    while (true) {
        QCoro::Task<void> waiting = m_services.delay(this, kCountDownStep);
        co_await waiting;
        if (!self)
            co_return;
        if (m_state.countdown > 0) {
            update([](State &s) { --s.countdown; });
            continue;
        }
        update([](State &s) { s.countingDown = false; });
        co_return;
    }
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
            m_services.api->resetPassword(m_state.email, m_state.emailCode, m_state.password);
        co_await resetting;
    } catch (...) {
        failure = shown(std::current_exception());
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
