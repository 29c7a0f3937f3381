/*
 * Loads invite codes, creates new ones and works out what copying a code gives. Each step writes
 * m_state first and then emits changed(), so listeners read a finished state. Creating a code ends
 * in fetchData(), and m_creating spans both so that reload() cannot start a second fetch in
 * between.
 */
#include "pages/support/invite_code_controller.h"

#include "pages/support/support_rules.h"

#include "common/error_text.h"
#include "common/page_clock.h"
#include "l10n/app_localizations.h"
#include "log/common_print.h"
#include "panel/api_service.h"
#include "panel/config_service.h"

#include <QPointer>

namespace tw {

InviteCodeController::InviteCodeController(const Parts &parts, QObject *parent)
    : QObject(parent)
    , m_parts(parts) {}

QCoro::Task<void> InviteCodeController::fetchData() {
    // The controller may be deleted while the call is pending; after every co_await this pointer
    // is checked before a member is touched.
    QPointer<InviteCodeController> self(this);
    m_state.loading = true;
    m_state.error.reset();
    emit changed();
    ApiService *api = m_parts.api;
    try {
        QCoro::Task<InviteCodeResponse> fetching = api->fetchInviteCodes();
        InviteCodeResponse data = co_await fetching;
        if (!self)
            co_return;
        m_state.data = std::move(data);
    } catch (...) {
        const QString failure = describeError(std::current_exception());
        commonPrint().log(QStringLiteral("invite codes: ") + failure);
        if (!self)
            co_return;
        // Data from an earlier fetch stays in place next to the error.
        m_state.error = failure;
    }
    m_state.loading = false;
    emit changed();
}

QCoro::Task<void> InviteCodeController::reload() {
    if (m_creating)
        co_return;
    QCoro::Task<void> fetching = fetchData();
    co_await fetching;
}

QCoro::Task<void> InviteCodeController::createInviteCode() {
    const AppLocalizations &l = appLocalizations();
    // Asked before anything changes, so a refused press leaves the state alone and only sends a
    // message.
    if (!m_throttle.tryAccept(m_parts.clock->now())) {
        emit message(l.createInviteCodeBusy(), support::Tone::plain);
        co_return;
    }
    QPointer<InviteCodeController> self(this);
    m_creating = true;
    // Stays true until the closing fetchData() clears it, so canCreate() is false all the way
    // through.
    m_state.loading = true;
    m_state.error.reset();
    emit changed();
    ApiService *api = m_parts.api;
    try {
        QCoro::Task<void> creating = api->createInviteCode();
        co_await creating;
    } catch (...) {
        const QString failure = describeError(std::current_exception());
        commonPrint().log(QStringLiteral("invite code creation: ") + failure);
        if (!self)
            co_return;
        // Cleared before the signals, so a listener may already call reload() again.
        m_creating = false;
        m_state.error = failure;
        m_state.loading = false;
        emit changed();
        emit message(l.createInviteCodeFailed() + QStringLiteral(": ") + failure,
                     support::Tone::failure);
        co_return;
    }
    if (!self)
        co_return;
    QCoro::Task<void> reloading = fetchData();
    co_await reloading;
    if (!self)
        co_return;
    m_creating = false;
    // Reports the creation alone; how the reload went is told by m_state.
    emit message(l.createInviteCodeSuccess(), support::Tone::success);
}

// Without an invite text for the cached configuration, the result has no text, only the failure
// message.
InviteCodeController::Copy InviteCodeController::copyFor(const QString &code) const {
    const AppLocalizations &l = appLocalizations();
    const std::optional<QString> text =
        support::inviteCopyText(m_parts.config->cachedConfig(), code);
    if (!text)
        return {std::nullopt,
                l.copyInviteCodeFailed() + QStringLiteral(": ") + l.cannotGetConfigError(),
                support::Tone::failure};
    return {text, l.copyInviteCodeSuccess(), support::Tone::success};
}

} // namespace tw
