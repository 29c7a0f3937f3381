#pragma once

// The traffic page's logic, without widgets: it loads the customer's traffic
// records. A failure keeps the panel client's text as it is (the page shows
// it unchanged); what arrives after the page has gone is dropped.

#include "models/panel_records.h"
#include "pages/screen_context.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tw {

class TrafficDetailController : public QObject {
    Q_OBJECT
public:
    struct State {
        QList<TrafficLog> logs;
        bool loading = true;
        std::optional<QString> error;
    };

    // What the records reach outside themselves: the panel client.
    struct Parts {
        ApiService *api = nullptr;

        Parts() = default;
        Parts(const ScreenContext &context)
            : api(context.api) {}
    };

    explicit TrafficDetailController(const Parts &parts, QObject *parent = nullptr);

    const State &state() const { return m_state; }

    [[nodiscard]] QCoro::Task<void> fetchTrafficLogs();

signals:
    void changed();

private:
    Parts m_parts;
    State m_state;
};

} // namespace tw
