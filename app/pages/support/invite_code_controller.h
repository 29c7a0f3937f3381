#pragma once

// The invite-code page's logic, without widgets: loads the codes and their
// statistics, creates a code (at most one every 3 s) and says what a copied
// code becomes. The page owns it; results after the page is gone are dropped.

#include "pages/screen_context.h"
#include "pages/support/action_throttle.h"
#include "pages/support/support_tone.h"

#include "models/panel_records.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tw {

class InviteCodeController : public QObject {
    Q_OBJECT
public:
    // The create button shows while the page holds fewer codes.
    static constexpr int kMaxCodes = 10;

    struct State {
        bool loading = true;
        std::optional<QString> error;
        std::optional<InviteCodeResponse> data;
    };

    // What the codes reach outside themselves: the panel client, the app's
    // clock for the guard, and the remote configuration (the invitation
    // link).
    struct Parts {
        ApiService *api = nullptr;
        ConfigService *config = nullptr;
        PageClock *clock = nullptr;

        Parts() = default;
        Parts(const ScreenContext &context)
            : api(context.api)
            , config(context.config)
            , clock(context.clock) {}
    };

    explicit InviteCodeController(const Parts &parts, QObject *parent = nullptr);

    const State &state() const { return m_state; }
    bool canCreate() const {
        return !m_state.loading && m_state.data && m_state.data->codes.size() < kMaxCodes;
    }

    [[nodiscard]] QCoro::Task<void> fetchData();
    // The page's load (its first show, refresh, F5 and Retry): nothing while
    // a creation runs, which loads the codes itself when it ends.
    [[nodiscard]] QCoro::Task<void> reload();
    [[nodiscard]] QCoro::Task<void> createInviteCode();
    // The text to put on the clipboard for a code, or the failure to show.
    struct Copy {
        std::optional<QString> text;
        QString message;
        support::Tone tone = support::Tone::plain;
    };
    Copy copyFor(const QString &code) const;

signals:
    void changed();
    void message(const QString &text, tw::support::Tone tone);

private:
    Parts m_parts;
    State m_state;
    bool m_creating = false;
    support::ActionThrottle m_throttle{std::chrono::seconds(3)};
};

} // namespace tw
