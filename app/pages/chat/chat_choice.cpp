/*
 * Turns one configuration string into a chat choice by its prefix, matched without regard to case.
 * An empty or absent value fails with the caller's text, the two prefixed forms go to their own
 * parsers, and anything else becomes a crisp id as it stands. Both parsers accept an address only
 * if it passes isSecureWebUrl, and they report a bad one as a failed choice with a message, not by
 * throwing.
 */
#include "pages/chat/chat_choice.h"

#include <QHostAddress>
#include <QUrl>

namespace tw {

namespace {

const QString kChatwootPrefix = QStringLiteral("chatwoot://");
const QString kSalesmartlyPrefix = QStringLiteral("salesmartly://");
const QString kChatwootFormat = QStringLiteral("Chatwoot配置格式错误");
const QString kSalesmartlyFormat = QStringLiteral("Salesmartly配置格式错误");

ChatChoice failure(const QString &message) {
    // A fresh choice already has the kind failed, so only the message needs setting.
    ChatChoice c;
    c.message = message;
    return c;
}

bool startsWithWebScheme(const QString &text) {
    return text.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive) ||
           text.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive);
}

QString originTextOf(const QUrl &url) {
    // Scheme, host and port remain.
    return url
        .adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment |
                  QUrl::RemoveUserInfo)
        .toString();
}

// "host/token" (the token may hold "/"), or a full web address whose path is
// the token.
ChatChoice chatwoot(const QString &rest) {
    QString base;
    QString token;
    if (startsWithWebScheme(rest)) {
        const QUrl url(rest, QUrl::StrictMode);
        // A query or fragment would be lost when the address is split into origin and token, so it
        // is refused here.
        if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() ||
            url.hasFragment())
            return failure(kChatwootFormat);
        base = originTextOf(url);
        // Drops the leading slash; an empty path gives an empty token, which is refused below.
        token = url.path().mid(1);
    } else {
        // Only the first slash splits: "a/b/c" gives host "a" and token "b/c".
        const qsizetype slash = rest.indexOf(QLatin1Char('/'));
        if (slash < 0)
            return failure(kChatwootFormat);
        base = QStringLiteral("https://") + rest.left(slash);
        token = rest.mid(slash + 1);
    }
    const QUrl baseUrl(base, QUrl::StrictMode);
    // Checks both branches' results; the short form's host part hasn't been parsed until now and
    // could still carry user info.
    if (token.isEmpty() || !baseUrl.isValid() || baseUrl.host().isEmpty() ||
        !baseUrl.userInfo().isEmpty() || !isSecureWebUrl(baseUrl))
        return failure(kChatwootFormat);
    ChatChoice c;
    c.kind = ChatChoice::Kind::chatwoot;
    c.baseUrl = base;
    c.websiteToken = token;
    return c;
}

ChatChoice salesmartly(QString rest) {
    if (rest.startsWith(QLatin1Char('/')))
        rest.remove(0, 1);
    if (rest.isEmpty())
        return failure(kSalesmartlyFormat);
    // A scheme already present is kept, so "ftp" isn't rewritten but fails the check below.
    if (!rest.contains(QStringLiteral("://")))
        rest.prepend(QStringLiteral("https://"));
    const QUrl url(rest, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || !isSecureWebUrl(url))
        return failure(kSalesmartlyFormat);
    ChatChoice c;
    c.kind = ChatChoice::Kind::salesmartly;
    c.url = rest;
    return c;
}

} // namespace

ChatChoice chooseChat(const std::optional<QString> &value, const QString &noSubscriptionText) {
    if (!value || value->isEmpty())
        return failure(noSubscriptionText);
    if (value->startsWith(kChatwootPrefix, Qt::CaseInsensitive))
        return chatwoot(value->mid(kChatwootPrefix.size()));
    if (value->startsWith(kSalesmartlyPrefix, Qt::CaseInsensitive)) {
        const QString rest = value->mid(kSalesmartlyPrefix.size());
        if (rest.isEmpty())
            return failure(kSalesmartlyFormat);
        return salesmartly(rest);
    }
    ChatChoice c;
    c.kind = ChatChoice::Kind::crisp;
    c.websiteId = *value;
    return c;
}

bool isLoopbackHost(const QString &host) {
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address;
    // setAddress parses only numeric addresses and looks up no names, so any host name other than
    // "localhost" gives false.
    return address.setAddress(host) && address.isLoopback();
}

bool isSecureWebUrl(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("http") && isLoopbackHost(url.host());
}

} // namespace tw
