#pragma once

// A proxy group's card grid, its logic without widgets: the group's proxies
// sorted as the customer chose (by delay, by name, as given) for each new
// state, only the latest state's order handed on, and one proxy's delay
// test, whose failure is logged.

#include "models/view_state.h"

#include <QObject>

#include <qcoro/qcorotask.h>

namespace tw {

class ProxySelection;

class ProxyGroupController : public QObject {
    Q_OBJECT
public:
    explicit ProxyGroupController(ProxySelection &proxies, QObject *parent = nullptr);

    // Sorts the state's proxies and says `sorted`, unless a later state came
    // meanwhile.
    [[nodiscard]] QCoro::Task<void> sort(ProxyGroupSelectorState state);
    [[nodiscard]] QCoro::Task<void> testOne(QString name, std::optional<QString> testUrl);

signals:
    void sorted(const tw::ProxyGroupSelectorState &state, const QList<tw::Proxy> &proxies);

private:
    ProxySelection &m_proxies;
    int m_generation = 0;
};

} // namespace tw
