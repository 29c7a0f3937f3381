#pragma once

// The notice centre's logic, without widgets: loads the panel's notices
// (at most one load every 2 s), keeps the listed ones and which of them are
// open. The page owns it; a load that ends after the page is gone changes
// nothing.

#include "pages/screen_context.h"
#include "pages/support/action_throttle.h"
#include "pages/support/support_tone.h"

#include "models/qt_json.h"

#include <QHash>
#include <QList>
#include <QObject>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tw {

class NoticeController : public QObject {
    Q_OBJECT
public:
    struct State {
        QList<Json> notices;
        bool loading = true;
        std::optional<QString> error;
        // By list position; a missing entry is closed.
        QHash<int, bool> expanded;
        bool refreshing = false;
    };

    // What the notices reach outside themselves: the panel client, and the
    // app's clock for the guard.
    struct Parts {
        ApiService *api = nullptr;
        PageClock *clock = nullptr;

        Parts() = default;
        Parts(const ScreenContext &context)
            : api(context.api)
            , clock(context.clock) {}
    };

    explicit NoticeController(const Parts &parts, QObject *parent = nullptr);

    const State &state() const { return m_state; }
    bool isExpanded(int index) const { return m_state.expanded.value(index, false); }

    // Loads the notices; a load less than 2 s after the last accepted one is
    // refused with `noRefresh`.
    [[nodiscard]] QCoro::Task<void> fetchNotices();
    void toggleExpanded(int index);

signals:
    void changed();
    void message(const QString &text, tw::support::Tone tone);

private:
    Parts m_parts;
    State m_state;
    support::ActionThrottle m_throttle{std::chrono::seconds(2)};
};

} // namespace tw
