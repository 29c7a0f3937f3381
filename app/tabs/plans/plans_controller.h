#pragma once

// The plan store's logic, without widgets: it loads the panel's catalogue
// and, for Buy on a card, one plan's detail. Catalogue fetches may overlap
// (a refresh during a slow one); the last to end wins, and a failure keeps
// the catalogue held before, hidden by the error until a fetch works. One
// detail fetch per plan at a time (the flag is checked in code, not only by
// the card's button). What arrives after the store has gone is dropped.

#include "models/panel_records.h"
#include "models/panel_shop.h"
#include "pages/screen_context.h"

#include <QHash>
#include <QObject>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tw {

class PlansController : public QObject {
    Q_OBJECT
public:
    struct State {
        QList<Plan> plans;
        bool loading = true;
        // The client's text of the last failed fetch.
        std::optional<QString> error;
    };

    // What the store reaches outside itself: the panel client.
    struct Parts {
        ApiService *api = nullptr;

        Parts() = default;
        Parts(const ScreenContext &context)
            : api(context.api) {}
    };

    explicit PlansController(const Parts &parts, QObject *parent = nullptr);

    const State &state() const { return m_state; }
    bool isDetailLoading(qint64 planId) const { return m_detailLoading.value(planId, false); }

    [[nodiscard]] QCoro::Task<void> fetchPlans();
    // Fetches one plan's detail; does nothing while that plan's runs.
    [[nodiscard]] QCoro::Task<void> fetchPlanDetail(qint64 planId);

signals:
    // A fetch of the catalogue started.
    void changed();
    // A fetch of the catalogue ended (its plans or its error are in the state).
    void fetchEnded();
    void detailLoadingChanged(qint64 planId, bool loading);
    void detailReady(const tw::Plan &detail);
    // The red message of a failed detail fetch.
    void detailFailed(const QString &text);

private:
    void setDetailLoading(qint64 planId, bool loading);

    Parts m_parts;
    State m_state;
    QHash<qint64, bool> m_detailLoading;
};

} // namespace tw
