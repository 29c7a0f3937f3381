#include "pages/account/change_password_controller.h"

#include "common/error_text.h"
#include "l10n/app_localizations.h"
#include "log/common_print.h"
#include "models/route_names.h"
#include "panel/api_service.h"

#include <QPointer>

namespace tw {

ChangePasswordController::ChangePasswordController(const Parts &parts, QObject *parent)
    : QObject(parent)
    , m_parts(parts) {}

void ChangePasswordController::update(const std::function<void(State &)> &change) {
    change(m_state);
    emit changed();
}

void ChangePasswordController::toggleHidden(Field field) {
    update([field](State &s) {
        bool &hidden = field == Field::current ? s.currentHidden
                       : field == Field::fresh ? s.newHidden
                                               : s.confirmHidden;
        hidden = !hidden;
    });
}

QCoro::Task<void> ChangePasswordController::handleSubmit() {
    if (m_state.loading)
        co_return;
    QPointer<ChangePasswordController> self(this);
    update([](State &s) { s.loading = true; });
    // What the sign-out needs stays valid after the page is gone.
    const Parts parts = m_parts;
    bool accepted = false;
    std::optional<QString> failure;
    try {
        QCoro::Task<bool> changing =
            parts.api->changePassword(m_state.currentPassword, m_state.newPassword);
        accepted = co_await changing;
    } catch (...) {
        // The full text, nothing removed.
        failure = describeError(std::current_exception());
        commonPrint().log(QStringLiteral("password change failed: ") + *failure);
    }
    if (accepted) {
        if (self)
            emit message(appLocalizations().changePasswordSuccess());
        // The panel signed every session out: so does this device, page or not.
        parts.api->clearToken();
        QCoro::Task<void> forgetting = account::forgetSignIn(parts.preferences);
        co_await forgetting;
        parts.updateTray();
        // The account pages' resetTo acts on the root navigator, from no page.
        parts.routes.resetTo(nullptr, routes::kInitial);
        co_return;
    }
    if (!self)
        co_return;
    if (failure)
        emit message(*failure);
    update([](State &s) { s.loading = false; });
}

} // namespace tw
