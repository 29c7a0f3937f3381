#pragma once

// The password-reset page's logic, without widgets: the e-mail code with its
// 60-second countdown and the reset itself. The page owns it.

#include "pages/account/account_services.h"
#include "pages/screen_context.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace tw {

class ResetPasswordController : public QObject {
    Q_OBJECT
public:
    struct State {
        QString email;
        QString emailCode;
        QString password;
        bool loading = false;
        bool passwordHidden = true;
        std::optional<QString> errorText;
        bool countingDown = false;
        int countdown = 60;
    };

    // What the reset reaches outside itself: the panel client, and the app's
    // clock for the code's countdown.
    struct Parts {
        ApiService *api = nullptr;
        PageClock *clock = nullptr;

        Parts() = default;
        Parts(const ScreenContext &context)
            : api(context.api)
            , clock(context.clock) {}
    };

    explicit ResetPasswordController(const Parts &parts, QObject *parent = nullptr);

    const State &state() const { return m_state; }

    void setEmail(const QString &text) { m_state.email = text; }
    void setEmailCode(const QString &text) { m_state.emailCode = text; }
    void setPassword(const QString &text) { m_state.password = text; }
    void togglePasswordHidden();

    bool canSendCode() const { return !m_state.countingDown && !m_state.loading; }
    // The e-mail is sent as typed: only an empty field is refused.
    [[nodiscard]] QCoro::Task<void> sendEmailVerificationCode();
    // The page validated the form; success emits succeeded().
    [[nodiscard]] QCoro::Task<void> resetPassword();

signals:
    void changed();
    void message(const QString &text);
    // The password was reset: the page shows its message and closes.
    void succeeded();

private:
    void update(const std::function<void(State &)> &change);

    Parts m_parts;
    State m_state;
};

} // namespace tw
