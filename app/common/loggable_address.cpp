#include "common/loggable_address.h"

#include <QUrl>

namespace tw {

namespace {

QString unreadable() {
    return QStringLiteral("(an address that could not be read)");
}

} // namespace

QString loggableAddress(const QUrl &url) {
    // An address QUrl cannot read could hold anything: it is not shown.
    if (!url.isValid())
        return unreadable();
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment).toString();
}

QString loggableAddress(const QString &address) {
    const QString text = address.trimmed();
    if (text.contains(QLatin1String("://")))
        return loggableAddress(QUrl(text));
    // Read as an authority: "user:secret@host" is otherwise the scheme "user"
    // with a path that holds the secret.
    const QUrl url(QStringLiteral("//") + text);
    if (!url.isValid())
        return unreadable();
    QString shown = loggableAddress(url);
    if (shown.startsWith(QLatin1String("//")))
        shown.remove(0, 2);
    return shown;
}

} // namespace tw
