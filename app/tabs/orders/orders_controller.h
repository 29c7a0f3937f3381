#pragma once

// The order history's logic, without widgets: it loads the panel's orders
// and cancels a waiting one. One cancellation per order at a time: the flag
// is kept by trade number, across fetches, and checked in code. What arrives
// after the history has gone is dropped.

#include "models/panel_records.h"
#include "pages/screen_context.h"

#include <QHash>
#include <QObject>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tw {

class OrdersController : public QObject {
    Q_OBJECT
public:
    struct State {
        QList<Order> orders;
        bool loading = true;
        std::optional<QString> error;
    };

    // What the history reaches outside itself: the panel client.
    struct Parts {
        ApiService *api = nullptr;

        Parts() = default;
        Parts(const ScreenContext &context)
            : api(context.api) {}
    };

    explicit OrdersController(const Parts &parts, QObject *parent = nullptr);

    const State &state() const { return m_state; }
    bool isCancelling(const QString &tradeNo) const { return m_cancelling.value(tradeNo, false); }

    [[nodiscard]] QCoro::Task<void> fetchOrders();
    // Does nothing while this order's cancellation runs; fetches the list
    // again after a cancellation the panel made.
    [[nodiscard]] QCoro::Task<void> cancelOrder(QString tradeNo);

signals:
    // The load state changed (loading, failed, loaded).
    void changed();
    // A fetch brought a list.
    void ordersChanged();
    void cancellingChanged(const QString &tradeNo);
    void message(const QString &text);

private:
    Parts m_parts;
    State m_state;
    QHash<QString, bool> m_cancelling;
};

} // namespace tw
