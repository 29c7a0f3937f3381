#pragma once

// The texts the chat pages hand to their web view: the customer's data as
// the providers receive it, and the scripts that start each provider. Every
// value goes into a script as a JSON string literal (quotes, backslashes and
// line breaks escaped by the JSON encoder), records as JSON objects in their
// own key order, numbers with Western digits.

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace tw {

struct SubscribeInfo;
struct UserInfo;

using OrderedTexts = QList<QPair<QString, QString>>;

// "text" as a script (and JSON) string literal.
QString scriptLiteral(const QString &text);
// The pairs as a JSON object, keys in the given order.
QString jsonObject(const OrderedTexts &pairs);

// The expiry date "yyyy-MM-dd" in local time; the "Infinite" text without
// one. With `now`, a date before it gives the "Expired" text and "!".
QString formatExpiredAt(const std::optional<qint64> &seconds,
                        const std::optional<QDateTime> &now = std::nullopt);

// Crisp: the customer's name ("用户" without an account), e-mail and the
// session data ("platform", then the plan's figures when a subscription is
// given).
struct CrispCustomer {
    QString websiteId;
    QString name;
    QString email;
    OrderedTexts sessionData;
};
CrispCustomer crispCustomer(const QString &websiteId, const std::optional<UserInfo> &user,
                            const std::optional<SubscribeInfo> &subscription);
// The answer of the "UploadInfo" handler.
QString crispUploadInfo(const CrispCustomer &customer);
// Whether the chat started; also reports a failure the setup recorded.
QString crispProbeScript();
QString crispSetupScript(const CrispCustomer &customer, const QString &clientScriptUrl);

// Chatwoot: the customer record in its key order.
OrderedTexts chatwootCustomer(const std::optional<UserInfo> &user,
                              const std::optional<SubscribeInfo> &subscription,
                              const QDateTime &now);
QString chatwootProbeScript();
QString chatwootSetupScript(const QString &baseUrl, const QString &websiteToken,
                            const OrderedTexts &customer);

} // namespace tw
