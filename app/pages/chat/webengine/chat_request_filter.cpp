#include "pages/chat/webengine/chat_request_filter.h"

#include "pages/chat/chat_web_rules.h"

namespace tw {

ChatRequestFilter::ChatRequestFilter(std::function<void(const QString &)> log, QObject *parent)
    : QWebEngineUrlRequestInterceptor(parent)
    , m_log(std::move(log)) {}

void ChatRequestFilter::interceptRequest(QWebEngineUrlRequestInfo &info) {
    const QUrl url = info.requestUrl();
    if (isRequestAllowed(url))
        return;
    info.block(true);
    // Called on the engine's IO thread: the logger queues its line.
    if (m_log)
        m_log(QStringLiteral("chat: refused the request ") +
              url.toDisplayString(QUrl::RemoveQuery | QUrl::RemoveUserInfo));
}

} // namespace tw
