#pragma once

// The sign-in page's logic, without widgets: the start sequence (remembered
// data, the panel-host check, the automatic sign-in after an update check),
// the sign-in and the remembered credentials. The page owns it and draws
// `state()` on every `changed()`; a step that finishes after the page (and so
// this object) is gone changes nothing.

#include "pages/account/account_services.h"
#include "pages/screen_context.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace tw {

class LoginController : public QObject {
    Q_OBJECT
public:
    struct State {
        QString email;
        QString password;
        bool signingIn = false;     // a manual sign-in runs
        bool configLoading = false; // the panel-host check runs
        bool configFailed = true;   // no host known to answer: the retry control shows
        bool passwordHidden = true;
        bool autoChosen = false;     // the "Auto login" box
        bool rememberChosen = false; // the "Remember me" box
        std::optional<QString> errorText;
        bool autoRunning = false; // the automatic sign-in runs: fields locked
        bool autoSettled = false; // no further automatic attempt on this page
        bool configReady = false; // a host answered: sign-in possible
        bool credentialsLoaded = false;
    };

    // What the sign-in reaches outside itself: the panel client and its
    // configuration, the remembered sign-in, the app's clock for the pauses,
    // the window's waits and update offer, and after a sign-in the tray, the
    // first home page and the routes.
    struct Parts {
        ApiService *api = nullptr;
        ConfigService *config = nullptr;
        AppStore *store = nullptr;
        Preferences *preferences = nullptr;
        PageClock *clock = nullptr;
        ScreenRoutes routes;
        std::function<QCoro::Task<void>()> waitForStartup;
        std::function<QCoro::Task<void>()> waitForFirstFrame;
        std::function<QCoro::Task<std::optional<Json>>()> checkForUpdate;
        std::function<void(const Json &offer)> offerUpdate;
        std::function<void()> updateTray;

        Parts() = default;
        Parts(const ScreenContext &context)
            : api(context.api)
            , config(context.config)
            , store(context.store)
            , preferences(context.preferences)
            , clock(context.clock)
            , routes(context.routes)
            , waitForStartup(context.shell.waitForStartup)
            , waitForFirstFrame(context.shell.waitForFirstFrame)
            , checkForUpdate(context.shell.checkForUpdate)
            , offerUpdate(context.shell.offerUpdate)
            , updateTray(context.shell.updateTray) {}
    };

    explicit LoginController(const Parts &parts, QObject *parent = nullptr);

    const State &state() const { return m_state; }

    // What the customer did.
    void setEmail(const QString &text);
    void setPassword(const QString &text);
    void setRememberChosen(bool chosen);
    void setAutoChosen(bool chosen);
    void togglePasswordHidden();
    // Whether a manual sign-in would start now (the page validates only then).
    bool acceptsManualSignIn() const;

    // Starts the start sequence without waiting for it (once per page).
    void start();

    [[nodiscard]] QCoro::Task<void> initializeApp();
    [[nodiscard]] QCoro::Task<void> loadSavedCredentials();
    // One check at a time; the retry control runs it again.
    [[nodiscard]] QCoro::Task<void> loadOssConfig();
    [[nodiscard]] QCoro::Task<void> checkAndAttemptAutoLogin();
    [[nodiscard]] QCoro::Task<void> attemptAutoLoginIfNeeded();
    // True when an update is offered; its dialog is then scheduled.
    [[nodiscard]] QCoro::Task<bool> checkForUpdate();
    // A manual sign-in; a failure shows in the error text.
    [[nodiscard]] QCoro::Task<void> login();
    // Remembers the e-mail and password that signed in, as the boxes ask.
    [[nodiscard]] QCoro::Task<void> saveCredentials(QString email, QString password);

    // The configuration failure text for ConfigService::lastErrorType.
    static QString errorMessageFor(const std::optional<QString> &lastErrorType);

signals:
    void changed();
    // The stored e-mail or password was put into the fields.
    void fieldsFilled();

private:
    // The sign-in itself; a failure is passed on to the caller.
    [[nodiscard]] QCoro::Task<void> signIn(bool isAutoLogin);
    void update(const std::function<void(State &)> &change);

    Parts m_parts;
    State m_state;
    bool m_started = false;
};

} // namespace tw
