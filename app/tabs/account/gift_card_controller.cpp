/*
 * Runs one gift card redemption at a time and reports it by signals. redeem checks the code, picks
 * the panel call, waits for it and then tells the outcome. An answer of false and an exception
 * both end as a failure text.
 */
#include "tabs/account/gift_card_controller.h"

#include "common/error_text.h"
#include "l10n/app_localizations.h"
#include "log/common_print.h"
#include "models/panel_remote_config.h"
#include "panel/api_service.h"
#include "panel/config_service.h"
#include "providers/account_states.h"
#include "providers/app_store.h"

#include <QPointer>

namespace tw {

GiftCardController::GiftCardController(const Parts &parts, QObject *parent)
    : QObject(parent)
    , m_parts(parts) {}

QCoro::Task<void> GiftCardController::redeem() {
    if (m_loading)
        co_return;
    const QString code = m_code.trimmed();
    if (code.isEmpty()) {
        emit message(appLocalizations().pleaseInputGiftCardCode(), support::Tone::plain);
        co_return;
    }
    QPointer<GiftCardController> self(this);
    m_loading = true;
    emit changed();
    ApiService *api = m_parts.api;
    const std::optional<RemoteConfig> &config = m_parts.config->cachedConfig();
    // Decided before the wait, so a configuration that arrives meanwhile has no effect on this
    // redemption. Without a cached configuration the first kind is used.
    const bool secondKind = config && config->exchange == 2;
    // Guarded apart from this object, since either one may be destroyed during the wait.
    QPointer<AccountStates> states(&m_parts.store->account());
    std::optional<QString> failure;
    try {
        QCoro::Task<bool> redeeming =
            secondKind ? api->redeemXboardGiftCard(code) : api->redeemGiftCard(code);
        if (!co_await redeeming)
            failure = QStringLiteral("兑换礼品卡失败");
    } catch (...) {
        failure = describeError(std::current_exception());
    }
    if (failure)
        commonPrint().log(QStringLiteral("gift card: ") + *failure);
    if (self) {
        if (failure) {
            emit message(*failure, support::Tone::failure);
        } else {
            emit message(appLocalizations().redeemGiftCardSuccess(), support::Tone::success);
            // The code is cleared before changed is emitted below, because the box copies the
            // controller's code into its field on that signal.
            m_code.clear();
            emit redeemed();
        }
        m_loading = false;
        emit changed();
    }
    // The balance or the plan may have changed, whether the box is still there or not.
    if (!failure && states)
        states->notifyPaymentSuccess();
}

} // namespace tw
