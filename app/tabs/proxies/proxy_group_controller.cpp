/*
 * Runs the sort and the single delay test as coroutines over a shared ProxySelection, which must
 * outlive this object.
 */
#include "tabs/proxies/proxy_group_controller.h"

#include "common/error_text.h"
#include "controller/proxy_selection.h"
#include "log/common_print.h"

#include <QPointer>

namespace tw {

ProxyGroupController::ProxyGroupController(ProxySelection &proxies, QObject *parent)
    : QObject(parent)
    , m_proxies(proxies) {}

QCoro::Task<void> ProxyGroupController::sort(ProxyGroupSelectorState state) {
    QPointer<ProxyGroupController> self(this);
    // Each call takes a new number: if a second sort starts, the first resumes holding 1 against 2
    // and emits nothing.
    const int generation = ++m_generation;
    QCoro::Task<QList<Proxy>> sorting = m_proxies.getSortProxies(state.proxies, state.testUrl);
    QList<Proxy> sortedProxies = co_await sorting;
    // The pointer is tested first, since m_generation is gone once the controller is destroyed.
    if (!self || generation != m_generation)
        co_return;
    emit sorted(state, sortedProxies);
}

QCoro::Task<void> ProxyGroupController::testOne(QString name, std::optional<QString> testUrl) {
    try {
        QCoro::Task<void> testing = m_proxies.proxyDelayTest(std::move(name), std::move(testUrl));
        co_await testing;
    } catch (...) {
        commonPrint().log(QStringLiteral("delay test failed: ") +
                          describeError(std::current_exception()));
    }
}

} // namespace tw
