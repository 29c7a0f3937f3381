#pragma once

// What the account pages' controllers reach outside themselves, gathered so
// that tests can hand in a stand-in panel, a temporary preferences file and
// recording callbacks. The application fills it from the process-wide
// objects (accountServicesFromApp in the page layer).

#include "models/qt_json.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>

class QObject;

namespace tw {

class ApiService;
class ConfigService;
class PageClock;
class Preferences;

struct AccountServices {
    ApiService *api = nullptr;
    ConfigService *config = nullptr;
    Preferences *preferences = nullptr;

    // The pages' waits (the automatic sign-in's pause, the update dialog's
    // pause, the code countdowns). It outlives the pages, so every wait
    // completes and the step after it finds out for itself that its page is
    // gone; no suspended step is left behind.
    PageClock *clock = nullptr;
    // Completes once the controller's start-up has finished (the engine is
    // up and the profile applied); nothing is signed in before.
    std::function<QCoro::Task<void>()> waitForStartup;
    // Completes once the window's first frame is drawn: the sign-in page's
    // reading of the credential store and its first request wait for it, so
    // the first frame waits for neither. None: nothing to wait for.
    std::function<QCoro::Task<void>()> waitForFirstFrame;
    // The update manifest's offer ("version", "body", "download_url"), or none.
    std::function<QCoro::Task<std::optional<Json>>()> checkForUpdate;
    // Shows the update dialog for an offer (after the current frame).
    std::function<void(const Json &offer)> offerUpdate;
    // Rebuilds the tray menu for the signed-in state.
    std::function<void()> updateTray;
    // Makes the dashboard the home shell's first page, when it is offered.
    std::function<void()> openHomeOnDashboard;
    // Replaces every route of the window's root navigator with `route`.
    std::function<void(const QString &route)> resetTo;
};

// The remembered sign-in data: "autoLogin", "rememberAccount", "email" and
// the password (credential store; a legacy "password" file value is read
// when the store has none). The password is read only when one of the two
// flags is set (or a legacy value waits to be moved); else it stays empty.
struct RememberedSignIn {
    bool autoLogin = false;
    bool rememberAccount = false;
    QString email;
    QString password;
};

namespace account {

// The text a caught failure shows: the panel's text for an ApiError, else
// the error's own description. Callers remove "Exception: " where the page
// asks for it.
QString failureText(const std::exception_ptr &error);
// The same with every "Exception: " removed, as the pages' error boxes show it.
QString shownFailure(const std::exception_ptr &error);

// Asks the panel to mail a code to `email` (as given): none when it did,
// else the failure as the error box shows it.
[[nodiscard]] QCoro::Task<std::optional<QString>> requestEmailCode(ApiService *api, QString email);

// Completes `wait` from now on the clock.
[[nodiscard]] QCoro::Task<void> waitOn(PageClock *clock, std::chrono::milliseconds wait);

// A code's resend countdown: one-second waits, each followed by `step` while
// `owner` exists; it ends when `step` answers false.
[[nodiscard]] QCoro::Task<void> runCountdown(AccountServices services, QObject *owner,
                                             std::function<bool()> step);

// Reads the remembered data; a failing read of the file raises
// std::runtime_error (the caller treats the data as unreadable).
[[nodiscard]] QCoro::Task<RememberedSignIn> readRemembered(Preferences *preferences);

// Writes the remembered data in the order e-mail, password, "autoLogin",
// "rememberAccount". An empty password removes the store's entry (and any
// legacy file value) instead of writing an empty one. Failures are logged
// without the password and do not stop the other writes.
[[nodiscard]] QCoro::Task<void> writeRemembered(Preferences *preferences, RememberedSignIn data);

// Forgets the account: "autoLogin" false, "email" empty, the password entry
// removed; "rememberAccount" is left as it is.
[[nodiscard]] QCoro::Task<void> forgetSignIn(Preferences *preferences);

} // namespace account

} // namespace tw
