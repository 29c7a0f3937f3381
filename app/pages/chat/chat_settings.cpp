/*
 * Supplies the chat pages' web addresses. Each call of chatSettings reads the environment afresh
 * and falls back on the compiled-in macros, and the two URL methods put fixed paths on the origins
 * it found.
 */
#include "pages/chat/chat_settings.h"

#ifndef TIDEWELL_CRISP_EMBED_ORIGIN
#define TIDEWELL_CRISP_EMBED_ORIGIN "https://go.crisp.chat"
#endif
#ifndef TIDEWELL_CRISP_CLIENT_ORIGIN
#define TIDEWELL_CRISP_CLIENT_ORIGIN "https://client.crisp.chat"
#endif
#ifndef TIDEWELL_WEB_RUNTIME_DOWNLOAD_URL
#define TIDEWELL_WEB_RUNTIME_DOWNLOAD_URL                                                          \
    "https://developer.microsoft.com/zh-cn/microsoft-edge/webview2/"
#endif

namespace tw {

namespace {
// A variable that is set but empty still wins and gives an empty URL. Strict mode makes malformed
// text an invalid QUrl instead of repairing it.
QUrl setting(const char *name, const char *builtIn) {
    const QString text = qEnvironmentVariableIsSet(name) ? qEnvironmentVariable(name).trimmed()
                                                         : QString::fromUtf8(builtIn).trimmed();
    return QUrl(text, QUrl::StrictMode);
}
} // namespace

QUrl ChatSettings::crispEmbedUrl() const {
    QUrl url = crispEmbedOrigin;
    // Replaces whatever path the configured origin had, on a copy.
    url.setPath(QStringLiteral("/chat/embed/"));
    return url;
}

QUrl ChatSettings::crispClientScriptUrl() const {
    QUrl url = crispClientOrigin;
    url.setPath(QStringLiteral("/l.js"));
    return url;
}

ChatSettings chatSettings() {
    ChatSettings s;
    s.crispEmbedOrigin = setting("TIDEWELL_CRISP_EMBED_ORIGIN", TIDEWELL_CRISP_EMBED_ORIGIN);
    s.crispClientOrigin = setting("TIDEWELL_CRISP_CLIENT_ORIGIN", TIDEWELL_CRISP_CLIENT_ORIGIN);
    s.runtimeDownloadUrl =
        setting("TIDEWELL_WEB_RUNTIME_DOWNLOAD_URL", TIDEWELL_WEB_RUNTIME_DOWNLOAD_URL);
    return s;
}

} // namespace tw
