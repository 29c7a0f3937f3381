/*
 * Finds the website id and reports it as a State, replaced as a whole so that an outcome sets
 * either the id or the error text, not both. A non-empty chosen id answers within the call;
 * otherwise the configuration is awaited. A repeated call leaves the old state in place until the
 * new answer, so an error stays on show meanwhile.
 */
#include "pages/chat/customer_service_controller.h"

#include "l10n/app_localizations.h"
#include "log/common_print.h"

#include <QPointer>

namespace tw {

CustomerServiceController::CustomerServiceController(ConfigService *config, PageClock *clock,
                                                     std::optional<QString> chosenWebsiteId,
                                                     QObject *parent)
    : QObject(parent)
    , m_config(config)
    , m_clock(clock)
    , m_chosen(std::move(chosenWebsiteId)) {}

QCoro::Task<void> CustomerServiceController::initCrisp() {
    if (m_closed)
        co_return;
    if (m_chosen && !m_chosen->isEmpty()) {
        m_state = State{m_chosen, std::nullopt};
        emit changed();
        co_return;
    }
    QPointer<CustomerServiceController> self(this);
    QCoro::Task<CurrentConfig> reading = readCurrentConfig(m_config, m_clock);
    const CurrentConfig current = co_await reading;
    // The controller may be deleted during the wait, so self is tested before a member is read.
    if (!self || self->m_closed)
        co_return;
    if (current.config && !current.config->crisp.isEmpty()) {
        self->m_state = State{current.config->crisp, std::nullopt};
    } else {
        const QString why =
            current.config ? appLocalizations().noFoundSubscription() : current.failure;
        commonPrint().log(QStringLiteral("chat: no website id: ") + why);
        self->m_state =
            State{std::nullopt, appLocalizations().lodingFailed() + QStringLiteral(": ") + why};
    }
    emit self->changed();
}

} // namespace tw
