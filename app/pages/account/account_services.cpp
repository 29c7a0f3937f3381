#include "pages/account/account_services.h"

#include "common/error_text.h"
#include "panel/api_service.h"
#include "system/common_print.h"
#include "system/preferences.h"

#include <stdexcept>

namespace tw::account {

namespace {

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

QString failureText(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiError &e) {
        return e.text();
    } catch (...) {
        return describeError(std::current_exception());
    }
}

QCoro::Task<RememberedSignIn> readRemembered(Preferences *preferences) {
    if (!co_await preferences->isInit())
        throw std::runtime_error(preferences->openError().toStdString());
    RememberedSignIn data;
    data.autoLogin = (co_await preferences->getBool(kAutoLogin)).value_or(false);
    data.rememberAccount = (co_await preferences->getBool(kRememberAccount)).value_or(false);
    data.email = (co_await preferences->getString(kEmail)).value_or(QString());
    data.password = (co_await preferences->getString(kPassword)).value_or(QString());
    co_return data;
}

QCoro::Task<void> writeRemembered(Preferences *preferences, RememberedSignIn data) {
    // Each task named before its co_await (GCC 12 and heap-owned temporaries).
    QCoro::Task<bool> email = preferences->setString(kEmail, data.email);
    if (!co_await email)
        logWriteFailure(kEmail);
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

QCoro::Task<void> forgetSignIn(Preferences *preferences) {
    if (!co_await preferences->setBool(kAutoLogin, false))
        logWriteFailure(kAutoLogin);
    if (!co_await preferences->setString(kEmail, QString()))
        logWriteFailure(kEmail);
    if (!co_await preferences->remove(kPassword))
        logWriteFailure(kPassword);
}

} // namespace tw::account
