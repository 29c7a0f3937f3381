#pragma once

// The HTTP client under the panel client and the remote-configuration
// fetcher: default headers, the three time-outs, the bounds of every answer
// (its size and the whole answer's time), the token header for
// panel-relative requests, and the retry rule.

#include "common/loggable_address.h"
#include "models/qt_json.h"
#include "system/limited_reader.h"

#include <QObject>
#include <QString>
#include <QUrlQuery>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace tw {

class PanelTransport;

struct HttpTimeouts {
    std::chrono::milliseconds connect{30000};
    std::chrono::milliseconds send{30000};
    std::chrono::milliseconds receive{35000};
};

// One answer of the server. body is null when the answer had no body, the
// parsed JSON when it was JSON, else the text.
struct HttpAnswer {
    int status = 0;
    QByteArray raw;
    Json body;

    bool hasBody() const { return !raw.isEmpty(); }
    // The body's value under key; null when the body is not an object or has no such key.
    const Json &get(const char *key) const;
};

// A failed request: no answer, or an answer whose status was refused.
class HttpClientError : public std::exception {
public:
    enum class Kind {
        ConnectTimeout,
        SendTimeout,
        ReceiveTimeout,
        ConnectionFailed,
        BadStatus,
        Certificate,
        Cancelled,
        RetriesExhausted,
        // The answer passed its size cap or its whole-answer limit: sending
        // again would meet the same answer, so neither is retried.
        TooLarge,
        TooSlow,
        Other,
    };

    HttpClientError(Kind kind, QString message, bool reachedPeer,
                    std::optional<HttpAnswer> answer = {});
    // The end of a request whose sends all failed, `last` being the last one.
    static HttpClientError retriesExhausted(const HttpClientError &last);

    Kind kind() const { return m_kind; }
    // A connect, send or receive time-out, also when it was the last send's
    // failure before the retries ran out.
    bool timedOut() const;
    const QString &message() const { return m_message; }
    // False only when the request surely never reached the server.
    bool reachedPeer() const { return m_reachedPeer; }
    const std::optional<HttpAnswer> &answer() const { return m_answer; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    Kind m_kind;
    // What failed: the kind itself, or the last send's kind once the retries
    // ran out.
    Kind m_cause;
    QString m_message;
    bool m_reachedPeer;
    std::optional<HttpAnswer> m_answer;
    std::string m_what;
};

struct HttpRequest {
    QByteArray method = "GET";
    // A path relative to the base address ("/user/info"), or a full address
    // when absolute is set.
    QString path;
    bool absolute = false;
    QUrlQuery query;
    QByteArray body;
    QByteArray contentType; // empty: the default "application/json"
    QList<std::pair<QByteArray, QByteArray>> headers;
    bool acceptAnyStatus = false;
    // A cap below the client's for this answer (the update manifest's).
    std::optional<qint64> maxBytes;

    // Adds a query item; key and value are percent-encoded here, so "+",
    // "&", "#" and "%" reach the server as they are.
    void addQuery(const QString &key, const QString &value);

    static HttpRequest get(const QString &path);
    static HttpRequest postJson(const QString &path, const Json &body);
    // Keys in the given order, every value percent-encoded.
    static HttpRequest postForm(const QString &path,
                                const QList<std::pair<QString, QString>> &fields);
};

// The browser-like User-Agent shared by both clients.
QByteArray panelUserAgent();

class PanelHttpClient : public QObject {
    Q_OBJECT
public:
    // With a network access of its own. Every answer is read within
    // `limits`.
    explicit PanelHttpClient(const AnswerLimits &limits, QObject *parent = nullptr);
    // Over a shared one, which must outlive the client.
    PanelHttpClient(PanelTransport &transport, const AnswerLimits &limits,
                    QObject *parent = nullptr);
    ~PanelHttpClient() override;

    void setBaseUrl(const QString &base) { m_baseUrl = base; }
    QString baseUrl() const { return m_baseUrl; }
    void setTimeouts(const HttpTimeouts &t) { m_timeouts = t; }
    HttpTimeouts timeouts() const { return m_timeouts; }
    void setAnswerLimits(const AnswerLimits &limits) { m_limits = limits; }
    const AnswerLimits &answerLimits() const { return m_limits; }
    // The most answer bytes one request held in memory at once.
    qint64 largestHeldAnswer() const { return m_largestHeld; }
    // Retries with waits of 1, 2 and 3 units; unit 1 s in the app.
    void setRetry(bool enabled, std::chrono::milliseconds unit = std::chrono::seconds(1)) {
        m_retry = enabled;
        m_retryUnit = unit;
    }
    // Asked before every send of a panel-relative request.
    void setTokenProvider(std::function<std::optional<QString>()> provider) {
        m_token = std::move(provider);
    }

    // Completes with the answer or throws HttpClientError.
    [[nodiscard]] QCoro::Task<HttpAnswer> send(HttpRequest request);

private:
    // One attempt; `sends` counts each time the request went out (Qt sends
    // a read again on its own when the connection closes before the answer).
    [[nodiscard]] QCoro::Task<HttpAnswer> sendOnce(const HttpRequest &request,
                                                   std::shared_ptr<int> sends);
    bool shouldRetry(const HttpClientError &error, const HttpRequest &request) const;

    PanelTransport *m_transport;
    QString m_baseUrl;
    HttpTimeouts m_timeouts;
    AnswerLimits m_limits;
    qint64 m_largestHeld = 0;
    bool m_retry = false;
    std::chrono::milliseconds m_retryUnit{1000};
    std::function<std::optional<QString>()> m_token;
};

} // namespace tw
