#include "panel/subscribe_url.h"

#include "log/common_print.h"

#include <QUrl>

namespace tw {

namespace {
int defaultPort(const QString &scheme) {
    const QString s = scheme.toLower();
    if (s == QLatin1String("http") || s == QLatin1String("ws"))
        return 80;
    if (s == QLatin1String("https") || s == QLatin1String("wss"))
        return 443;
    return -1;
}

// Qt's reason without the address it quotes ("...; source was ..."): a
// subscription address carries its token.
QString reasonOnly(const QUrl &url) {
    return url.errorString().section(QStringLiteral("; source was"), 0, 0);
}
} // namespace

QString replaceSubscribeUrlDomain(const QString &url, const std::optional<QString> &baseUrl) {
    if (url.isEmpty() || !baseUrl || baseUrl->isEmpty())
        return url;
    const QUrl source(url, QUrl::StrictMode);
    const QUrl base(*baseUrl, QUrl::StrictMode);
    for (const QUrl *parsed : {&source, &base}) {
        if (!parsed->isValid()) {
            commonPrint().log(QStringLiteral("URL解析失败: ") + reasonOnly(*parsed));
            return url;
        }
    }
    if (base.host().isEmpty())
        return url;

    // Path, query and fragment stay exactly as the URL has them.
    QUrl result = source;
    const QString scheme = base.scheme().isEmpty() ? source.scheme() : base.scheme();
    result.setScheme(scheme);
    result.setUserInfo(QString());
    result.setHost(base.host());
    const int port = base.port();
    result.setPort(port > 0 && port != defaultPort(scheme) ? port : -1);
    // A URL typed without a scheme ("old.example/sub") has a relative path; with
    // a host in front of it the path must start at the root.
    const QString path = source.path(QUrl::FullyEncoded);
    if (!path.isEmpty() && !path.startsWith(u'/'))
        result.setPath(u'/' + path, QUrl::StrictMode);
    if (!result.isValid()) {
        commonPrint().log(QStringLiteral("URL解析失败: ") + reasonOnly(result));
        return url;
    }
    return result.toString(QUrl::FullyEncoded);
}

} // namespace tw
