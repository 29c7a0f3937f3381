#pragma once

// The registration page's logic, without widgets: the panel's guest rules
// (e-mail code, required invitation, allowed domains), the e-mail as sent,
// the code request with its 60-second countdown, and registration followed
// by storing the credentials and signing in. The page owns it.

#include "pages/account/account_services.h"
#include "pages/screen_context.h"

#include "models/panel_records.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tw {

class RegisterController : public QObject {
    Q_OBJECT
public:
    struct State {
        QString fullEmail; // the address that is sent
        QString localPart; // what was typed before the domain
        QString password;
        QString inviteCode;
        QString emailCode;
        bool busy = false;
        bool passwordHidden = true;
        std::optional<QString> errorText;
        bool configLoading = true;
        bool countingDown = false;
        int secondsLeft = 60;
        bool codeRequired = false;
        bool inviteRequired = false;
        QStringList suffixes; // each beginning with "@"
        std::optional<QString> selectedSuffix;
    };

    // What the registration reaches outside itself: the panel client, the
    // remembered sign-in, the app's clock for the code's countdown, and for
    // the sign-in after it the start-up wait and the routes.
    struct Parts {
        ApiService *api = nullptr;
        Preferences *preferences = nullptr;
        PageClock *clock = nullptr;
        std::function<QCoro::Task<void>()> waitForStartup;
        ScreenRoutes routes;

        Parts() = default;
        Parts(const ScreenContext &context)
            : api(context.api)
            , preferences(context.preferences)
            , clock(context.clock)
            , waitForStartup(context.shell.waitForStartup)
            , routes(context.routes) {}
    };

    explicit RegisterController(const Parts &parts, QObject *parent = nullptr);

    const State &state() const { return m_state; }

    // Fetches the guest rules once, without waiting.
    void start();
    [[nodiscard]] QCoro::Task<void> initConfig();
    // The panel's guest rules (only the integer 1 sets a rule: GuestConfig).
    void updateConfigFromData(const GuestConfig &data);

    // Every change of the e-mail field.
    void updateEmail(const QString &fieldText);
    void selectSuffix(const QString &suffix);
    void setPassword(const QString &text) { m_state.password = text; }
    void setInviteCode(const QString &text) { m_state.inviteCode = text; }
    void setEmailCode(const QString &text) { m_state.emailCode = text; }
    void togglePasswordHidden();

    bool canSendCode() const { return !m_state.countingDown && !m_state.busy; }
    [[nodiscard]] QCoro::Task<void> sendEmailVerificationCode();
    // Registers (the page validated the form), stores and signs in.
    [[nodiscard]] QCoro::Task<void> registerAccount();

signals:
    void changed();
    // A transient message for the page to show ("code sent").
    void message(const QString &text);

private:
    void startCountDown();
    [[nodiscard]] QCoro::Task<void> autoLogin();
    void update(const std::function<void(State &)> &change);

    Parts m_parts;
    State m_state;
    bool m_started = false;
};

} // namespace tw
