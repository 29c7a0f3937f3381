/*
 * Keeps addresses from outside content to http and https and hands the accepted ones to the
 * system's browser: openUrl asks the user first and then goes through openWebUrl, which applies
 * isWebUrl before anything is opened.
 */
#include "shell/web_url.h"

#include "l10n/app_localizations.h"
#include "log/common_print.h"
#include "widgets/dialogs.h"

#include <QDesktopServices>
#include <QUrl>

namespace tw {

bool isWebUrl(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool openWebUrl(const QUrl &url, const QString &what) {
    if (!isWebUrl(url)) {
        commonPrint().log(what + QStringLiteral(": refused to open a non-web address (") +
                          url.scheme() + QStringLiteral(")"));
        return false;
    }
    // Only the scheme is logged for a refused address; here the query and user info are cut, so
    // tokens or passwords in them stay out of the log.
    if (!QDesktopServices::openUrl(url)) {
        commonPrint().log(what + QStringLiteral(": the system could not open ") +
                          url.toDisplayString(QUrl::RemoveQuery | QUrl::RemoveUserInfo));
        return false;
    }
    return true;
}

[[nodiscard]] QCoro::Task<bool> openUrl(const QWidget *from, QString url) {
    const AppLocalizations &l = appLocalizations();
    const std::optional<QString> confirmText = l.go();
    QCoro::Task<std::optional<bool>> asking = showMessage(from, url, l.externalLink(), confirmText);
    const std::optional<bool> answer = co_await asking;
    // Both false and a dismissed dialog (none) differ from true, so neither opens anything.
    if (answer != true)
        co_return false;
    co_return openWebUrl(QUrl(url), QStringLiteral("an outside link"));
}

} // namespace tw
