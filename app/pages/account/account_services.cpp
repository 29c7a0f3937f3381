/*
 * Holds the asynchronous steps behind the account forms: asking for an e-mail code, counting down
 * by the second, and reading, writing or clearing the remembered sign-in. The three sign-in
 * functions share the same preference keys and await one operation at a time, so their order is
 * the order of the statements. A failed code request comes back as text and a failed write is only
 * logged, while preferences that do not open make readRemembered throw.
 */
#include "pages/account/account_services.h"

#include "common/completer.h"
#include "common/error_text.h"
#include "common/page_clock.h"
#include "log/common_print.h"
#include "models/navigation_table.h"
#include "panel/api_service.h"
#include "providers/app_store.h"
#include "system/preferences.h"

#include <QPointer>

#include <stdexcept>

namespace tw::account {

namespace {

// Reading, writing and forgetting all go through these keys; renaming one leaves values already
// stored under the old name unread.
const QString kAutoLogin = QStringLiteral("autoLogin");
const QString kRememberAccount = QStringLiteral("rememberAccount");
const QString kEmail = QStringLiteral("email");
const QString kPassword = QStringLiteral("password");

void logWriteFailure(const QString &key) {
    // The key only: never the value.
    commonPrint().log(QStringLiteral("remembered sign-in: \"") + key +
                      QStringLiteral("\" could not be written"));
}

} // namespace

// Returns nullopt on success and the text to show on failure. The address is taken by value
// because the coroutine keeps its own copy across suspension, where a reference could dangle.
[[nodiscard]] QCoro::Task<std::optional<QString>> requestEmailCode(ApiService *api, QString email) {
    try {
        QCoro::Task<void> sending = api->sendEmailVerify(email);
        co_await sending;
    } catch (...) {
        const QString failure = withoutExceptionText(describeError(std::current_exception()));
        commonPrint().log(QStringLiteral("e-mail code request failed: ") + failure);
        co_return failure;
    }
    co_return std::nullopt;
}

[[nodiscard]] QCoro::Task<void> waitOn(PageClock *clock, std::chrono::milliseconds wait) {
    Completer<bool> done;
    // The callback holds a copy of the completer, and completing that copy is what ends the wait
    // below.
    clock->after(wait, [done]() mutable { done.complete(true); });
    QCoro::Task<bool> waiting = done.future();
    co_await waiting;
}

// The first step runs after one second, not at once. If step returns false on its third call, the
// countdown ends after about three seconds. The clock is not guarded as the owner is, so it must
// outlive the loop.
[[nodiscard]] QCoro::Task<void> runCountdown(PageClock *clock, QObject *owner,
                                             std::function<bool()> step) {
    QPointer<QObject> alive(owner);
    while (true) {
        QCoro::Task<void> waiting = waitOn(clock, std::chrono::seconds(1));
        co_await waiting;
        // The owner may be destroyed during the wait, which clears the QPointer. It is tested
        // first so that step, which may use the owner, is not called after that.
        if (!alive || !step())
            co_return;
    }
}

// A value that was never stored reads as false or an empty text. The two flags are read before the
// password because they help decide whether it is read at all.
[[nodiscard]] QCoro::Task<RememberedSignIn> readRemembered(Preferences *preferences) {
    // Each task named before its co_await (GCC 12 and heap-owned temporaries).
    QCoro::Task<bool> opening = preferences->isInit();
    if (!co_await opening)
        throw std::runtime_error(preferences->openError().toStdString());
    RememberedSignIn data;
    QCoro::Task<std::optional<bool>> autoLogin = preferences->getBool(kAutoLogin);
    data.autoLogin = (co_await autoLogin).value_or(false);
    QCoro::Task<std::optional<bool>> remember = preferences->getBool(kRememberAccount);
    data.rememberAccount = (co_await remember).value_or(false);
    QCoro::Task<std::optional<QString>> email = preferences->getString(kEmail);
    data.email = (co_await email).value_or(QString());
    // The password fills the form only for a remembered or automatic sign-in.
    // Without either the credential store is not asked: on most desktops that
    // loads its client library and a bus session for the rest of the run. A
    // clear-text copy of an earlier version is still read, which moves it
    // into the store.
    if (data.autoLogin || data.rememberAccount || preferences->holdsClearTextPassword()) {
        QCoro::Task<std::optional<QString>> password = preferences->getString(kPassword);
        data.password = (co_await password).value_or(QString());
    }
    co_return data;
}

// Each write stands alone: a failure is logged and the next one still runs, so the stored set can
// end up partly updated without the caller being told.
[[nodiscard]] QCoro::Task<void> writeRemembered(Preferences *preferences, RememberedSignIn data) {
    // Each task named before its co_await (GCC 12 and heap-owned temporaries).
    QCoro::Task<bool> email = preferences->setString(kEmail, data.email);
    if (!co_await email)
        logWriteFailure(kEmail);
    // An empty password removes the entry instead of storing an empty text.
    QCoro::Task<bool> password = data.password.isEmpty()
                                     ? preferences->remove(kPassword)
                                     : preferences->setString(kPassword, data.password);
    if (!co_await password)
        logWriteFailure(kPassword);
    QCoro::Task<bool> autoLogin = preferences->setBool(kAutoLogin, data.autoLogin);
    if (!co_await autoLogin)
        logWriteFailure(kAutoLogin);
    QCoro::Task<bool> remember = preferences->setBool(kRememberAccount, data.rememberAccount);
    if (!co_await remember)
        logWriteFailure(kRememberAccount);
}

// Automatic sign-in is switched off first, so a stop partway does not leave it on with the rest
// half cleared. The rememberAccount flag keeps its value.
[[nodiscard]] QCoro::Task<void> forgetSignIn(Preferences *preferences) {
    QCoro::Task<bool> autoLogin = preferences->setBool(kAutoLogin, false);
    if (!co_await autoLogin)
        logWriteFailure(kAutoLogin);
    QCoro::Task<bool> email = preferences->setString(kEmail, QString());
    if (!co_await email)
        logWriteFailure(kEmail);
    QCoro::Task<bool> password = preferences->remove(kPassword);
    if (!co_await password)
        logWriteFailure(kPassword);
}

// Selects the dashboard only if the navigation table has it; otherwise the current page label
// stays as it was.
void openHomeOnDashboard(AppStore &store) {
    for (const NavigationItem &item : navigationTable())
        if (item.label == PageLabel::dashboard) {
            store.currentPageLabel().set(PageLabel::dashboard);
            return;
        }
}

} // namespace tw::account
