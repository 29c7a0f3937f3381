/*
 * Runs the panel's catalogue and plan-detail requests as coroutines and turns their outcomes into
 * state and signals. Both gather the result or the failure text in locals while suspended, then
 * check that the controller still exists before they touch members or emit.
 */
#include "tabs/plans/plans_controller.h"

#include "common/error_text.h"
#include "l10n/app_localizations.h"
#include "log/common_print.h"
#include "panel/api_service.h"

#include <QPointer>

namespace tw {

PlansController::PlansController(const Parts &parts, QObject *parent)
    : QObject(parent)
    , m_parts(parts) {}

QCoro::Task<void> PlansController::fetchPlans() {
    // The object may be destroyed while the coroutine is suspended; this pointer then reads null,
    // whereas `this` would dangle.
    QPointer<PlansController> self(this);
    m_state.loading = true;
    m_state.error.reset();
    emit changed();
    ApiService *api = m_parts.api;
    std::optional<QList<Plan>> fetched;
    QString failure;
    try {
        // Thrown inside the try, so a missing client takes the same path as a failed request and
        // loading still ends.
        if (!api)
            throw std::logic_error("no panel client");
        QCoro::Task<PlanResponse> fetching = api->fetchPlans();
        const PlanResponse response = co_await fetching;
        fetched = response.data;
    } catch (...) {
        failure = describeError(std::current_exception());
        commonPrint().log(QStringLiteral("plan catalogue fetch failed: ") + failure);
    }
    if (!self)
        co_return;
    m_state.loading = false;
    // An empty catalogue still sets the optional, so it counts as success and not as an error.
    if (fetched) {
        m_state.plans = *fetched;
        m_state.error.reset();
    } else {
        // The earlier catalogue stays, hidden by the error until a fetch works.
        m_state.error = failure;
    }
    emit fetchEnded();
}

void PlansController::setDetailLoading(qint64 planId, bool loading) {
    // Stored before the signal, so a slot that asks isDetailLoading gets the new value.
    m_detailLoading.insert(planId, loading);
    emit detailLoadingChanged(planId, loading);
}

QCoro::Task<void> PlansController::fetchPlanDetail(qint64 planId) {
    // One fetch per plan at a time: the button waits, and so does this.
    if (isDetailLoading(planId))
        co_return;
    QPointer<PlansController> self(this);
    // Set before the first suspension, so a second call for this plan returns at the check above.
    setDetailLoading(planId, true);
    ApiService *api = m_parts.api;
    std::optional<Plan> detail;
    QString failure;
    try {
        if (!api)
            throw std::logic_error("no panel client");
        QCoro::Task<Plan> fetching = api->fetchPlanDetail(planId);
        detail = co_await fetching;
    } catch (...) {
        failure = describeError(std::current_exception());
        commonPrint().log(QStringLiteral("plan detail fetch failed: ") + failure);
    }
    if (!self)
        co_return;
    // Cleared before the outcome is emitted, so a slot reacting to it can request the same plan
    // again.
    setDetailLoading(planId, false);
    if (detail) {
        emit detailReady(*detail);
        co_return;
    }
    emit detailFailed(appLocalizations().gettingPlanInfoFailed() + u':' +
                      withoutExceptionText(failure));
}

} // namespace tw
