#pragma once

// Refuses, for every chat page, requests that are not https or wss (http and
// ws only to this machine): local files and custom schemes never load.

#include <QWebEngineUrlRequestInterceptor>

#include <functional>

namespace tw {

class ChatRequestFilter : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    explicit ChatRequestFilter(std::function<void(const QString &)> log, QObject *parent = nullptr);
    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

private:
    std::function<void(const QString &)> m_log;
};

} // namespace tw
