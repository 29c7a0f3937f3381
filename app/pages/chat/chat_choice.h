#pragma once

// Which customer-service chat the remote configuration's "crisp" value
// selects, and the addresses it carries. The chat pages receive customer data,
// so their addresses must be https (plain http only on this machine).

#include <QString>

#include <optional>

class QUrl;

namespace tw {

struct ChatChoice {
    enum class Kind { crisp, chatwoot, salesmartly, failed };
    Kind kind = Kind::failed;
    // chatwoot: the server's origin and the website token.
    QString baseUrl;
    QString websiteToken;
    // salesmartly: the chat page.
    QString url;
    // crisp: the website id (the value itself).
    QString websiteId;
    // failed: the transient message to show.
    QString message;
};

// `noSubscriptionText` is the message of a missing or empty value.
ChatChoice chooseChat(const std::optional<QString> &value, const QString &noSubscriptionText);

// 127.0.0.0/8, ::1 and "localhost".
bool isLoopbackHost(const QString &host);
// https, or http to a loopback host.
bool isSecureWebUrl(const QUrl &url);

} // namespace tw
