#pragma once

// What the account pages' controllers share: the remembered sign-in in the
// preferences and the credential store, the e-mail code request, the waits
// on the app's clock and the first home page after a sign-in.

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>

class QObject;

namespace tw {

class ApiService;
class AppStore;
class PageClock;
class Preferences;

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

// Asks the panel to mail a code to `email` (as given): none when it did,
// else the failure as the error box shows it.
[[nodiscard]] QCoro::Task<std::optional<QString>> requestEmailCode(ApiService *api, QString email);

// Completes `wait` from now on the clock.
[[nodiscard]] QCoro::Task<void> waitOn(PageClock *clock, std::chrono::milliseconds wait);

// A code's resend countdown: one-second waits, each followed by `step` while
// `owner` exists; it ends when `step` answers false.
[[nodiscard]] QCoro::Task<void> runCountdown(PageClock *clock, QObject *owner,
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

// Makes the dashboard the home shell's first page, when it is offered.
void openHomeOnDashboard(AppStore &store);

} // namespace account

} // namespace tw
