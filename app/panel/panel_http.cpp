#include "panel/panel_http.h"

#include "log/common_print.h"
#include "panel/panel_transport.h"

#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <memory>

namespace tw {

namespace {

// A request body that is read once and can't be rewound. Qt's HTTP layer
// sends a request again on its own when the connection drops while the
// answer is awaited; with a body it can't rewind it gives up instead
// (ContentReSendError), so only the retry rule below ever sends again.
class OneShotBody : public QIODevice {
public:
    OneShotBody(QByteArray bytes, QObject *parent)
        : QIODevice(parent)
        , m_bytes(std::move(bytes)) {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override {
        return m_bytes.size() - m_read + QIODevice::bytesAvailable();
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override {
        const qint64 n = qMin(maxSize, qint64(m_bytes.size()) - m_read);
        if (n <= 0)
            return m_read < m_bytes.size() ? 0 : -1;
        memcpy(data, m_bytes.constData() + m_read, size_t(n));
        m_read += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_read = 0;
};

bool isChange(const QByteArray &method) {
    return method != "GET" && method != "HEAD";
}

} // namespace

const Json &HttpAnswer::get(const char *key) const {
    static const Json null;
    if (!body.is_object())
        return null;
    const auto it = body.find(key);
    return it == body.end() ? null : *it;
}

HttpClientError::HttpClientError(Kind kind, QString message, bool reachedPeer,
                                 std::optional<HttpAnswer> answer)
    : m_kind(kind)
    , m_cause(kind)
    , m_message(std::move(message))
    , m_reachedPeer(reachedPeer)
    , m_answer(std::move(answer))
    , m_what(toStd(m_message)) {}

HttpClientError HttpClientError::retriesExhausted(const HttpClientError &last) {
    HttpClientError error(Kind::RetriesExhausted, QStringLiteral("请求失败，已重试3次"),
                          last.reachedPeer());
    error.m_cause = last.m_cause;
    return error;
}

bool HttpClientError::timedOut() const {
    return m_cause == Kind::ConnectTimeout || m_cause == Kind::SendTimeout ||
           m_cause == Kind::ReceiveTimeout;
}

void HttpRequest::addQuery(const QString &key, const QString &value) {
    query.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(key)),
                       QString::fromLatin1(QUrl::toPercentEncoding(value)));
}

HttpRequest HttpRequest::get(const QString &path) {
    HttpRequest r;
    r.path = path;
    return r;
}

HttpRequest HttpRequest::postJson(const QString &path, const Json &body) {
    HttpRequest r;
    r.method = "POST";
    r.path = path;
    r.body = dumpJsonUtf8(body);
    return r;
}

HttpRequest HttpRequest::postForm(const QString &path,
                                  const QList<std::pair<QString, QString>> &fields) {
    HttpRequest r;
    r.method = "POST";
    r.path = path;
    r.contentType = "application/x-www-form-urlencoded";
    QByteArray body;
    for (const auto &[key, value] : fields) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    r.body = body;
    return r;
}

QByteArray panelUserAgent() {
    return QByteArrayLiteral("Mozilla/5.0 (QtNetwork) Lanternfly");
}

PanelHttpClient::PanelHttpClient(const AnswerLimits &limits, QObject *parent)
    : QObject(parent)
    , m_transport(new PanelTransport(this))
    , m_limits(limits) {}

PanelHttpClient::PanelHttpClient(PanelTransport &transport, const AnswerLimits &limits,
                                 QObject *parent)
    : QObject(parent)
    , m_transport(&transport)
    , m_limits(limits) {}

PanelHttpClient::~PanelHttpClient() = default;

bool PanelHttpClient::shouldRetry(const HttpClientError &error, const HttpRequest &request) const {
    using K = HttpClientError::Kind;
    switch (error.kind()) {
    case K::ConnectTimeout:
    case K::SendTimeout:
    case K::ReceiveTimeout:
    case K::ConnectionFailed:
        break;
    default:
        return false;
    }
    // A request that changes something on the panel (an order, a payment, a
    // ticket) is sent again only when it surely never arrived, so nothing is
    // bought or sent twice.
    return !isChange(request.method) || !error.reachedPeer();
}

QCoro::Task<HttpAnswer> PanelHttpClient::send(HttpRequest request) {
    int retryCount = 0;
    // Every time the request went out, Qt's own sending again included: a
    // request goes out at most four times.
    const auto sends = std::make_shared<int>(0);
    for (;;) {
        std::optional<HttpClientError> failure;
        try {
            auto sendingOnce = sendOnce(request, sends);
            co_return co_await sendingOnce;
        } catch (const HttpClientError &e) {
            failure = e;
        }
        if (!m_retry || !shouldRetry(*failure, request))
            throw *failure;
        if (retryCount >= 3 || *sends >= 4) {
            commonPrint().log(QStringLiteral("请求失败，已重试3次: ") +
                              QString::fromLatin1(request.method) + u' ' +
                              (request.absolute ? loggableAddress(QUrl(request.path))
                                                : QUrl(request.path).path()));
            throw HttpClientError::retriesExhausted(*failure);
        }
        ++retryCount;
        auto sleeping = QCoro::sleepFor(m_retryUnit * retryCount);
        co_await sleeping;
    }
}

namespace {

enum class Phase { Connect, Send, Receive };

// An error Qt reports for the answer's status (404, 500...), as opposed to
// one of the connection.
bool isStatusError(QNetworkReply::NetworkError e) {
    return (e >= QNetworkReply::ContentAccessDenied && e <= QNetworkReply::UnknownContentError) ||
           e == QNetworkReply::ProtocolInvalidOperationError ||
           (e >= QNetworkReply::InternalServerError && e <= QNetworkReply::UnknownServerError);
}

// A successful status whose body stopped before its Content-Length: Qt
// reports the closed connection.
bool cutShort(QNetworkReply &reply, int status) {
    const auto code = reply.error();
    return status >= 200 && status <= 299 && code != QNetworkReply::NoError && !isStatusError(code);
}

// A chunked JSON answer cut off between chunks: Qt takes the connection's end
// for the last chunk, and what came is JSON that does not end.
bool chunkedJson(QNetworkReply &reply) {
    return reply.rawHeader("Transfer-Encoding").toLower().contains("chunked") &&
           reply.header(QNetworkRequest::ContentTypeHeader)
               .toString()
               .contains(QLatin1String("json"), Qt::CaseInsensitive);
}

bool neverReachedPanel(QNetworkReply::NetworkError e) {
    switch (e) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return true;
    default:
        return false;
    }
}

} // namespace

QCoro::Task<HttpAnswer> PanelHttpClient::sendOnce(const HttpRequest &request,
                                                  std::shared_ptr<int> sends) {
    using K = HttpClientError::Kind;
    QUrl url;
    if (request.absolute) {
        url = QUrl(request.path);
    } else {
        if (m_baseUrl.isEmpty())
            throw HttpClientError(K::Other, QStringLiteral("尚未找到可用的服务器地址"), false);
        url = QUrl(m_baseUrl + request.path);
    }
    if (!request.query.isEmpty())
        url.setQuery(request.query);
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        throw HttpClientError(K::Other, QStringLiteral("无效的请求地址"), false);

    QNetworkRequest req(url);
    req.setRawHeader("Content-Type", request.contentType.isEmpty()
                                         ? QByteArrayLiteral("application/json")
                                         : request.contentType);
    req.setRawHeader("Accept", "application/json");
    req.setRawHeader("User-Agent", panelUserAgent());
    if (!request.absolute && m_token) {
        // The panel takes its token as it gave it, without a scheme word.
        if (const auto token = m_token(); token && !token->isEmpty())
            req.setRawHeader("Authorization", token->toUtf8());
    }
    for (const auto &[name, value] : request.headers)
        req.setRawHeader(name, value);
    // HTTP/1.1 only: a request that has not signalled any written byte by its
    // connect time-out has surely not been sent, which is what allows
    // retrying even a change then.
    req.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // The body goes out as it is read, not from a copy Qt could rewind.
    req.setHeader(QNetworkRequest::ContentLengthHeader, request.body.size());
    req.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    // A change goes over a connection of its own, closed after the answer: a
    // reused connection the panel had already closed could otherwise fail a
    // change that never left.
    const bool change = isChange(request.method);
    if (change)
        req.setRawHeader("Connection", "close");

    const QString where = QString::fromLatin1(request.method) + u' ' + loggableAddress(url);

    QNetworkAccessManager *nam = change ? &m_transport->changes() : &m_transport->reads();
    // A read without a body goes without an upload device: only a reply that
    // has not started yet takes the bound on its read buffer (LimitedReader),
    // and Qt starts one with a device at once. Without that bound its HTTP
    // thread reads an answer that never pauses into memory for as long as it
    // comes.
    QNetworkReply *raw = nullptr;
    if (!change && request.body.isEmpty()) {
        raw = nam->sendCustomRequest(req, request.method);
    } else {
        auto *body = new OneShotBody(request.body, nullptr);
        raw = nam->sendCustomRequest(req, request.method, body);
        body->setParent(raw);
    }
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        raw, [](QNetworkReply *r) { r->deleteLater(); });

    // The answer's bounds: its size, and the whole request's time, which no
    // trickle of bytes extends.
    AnswerLimits bounds = m_limits;
    if (request.maxBytes)
        bounds.maxBytes = std::min(bounds.maxBytes, *request.maxBytes);
    auto *reader = new LimitedReader(raw, bounds);

    // Time-outs by phase: until the first byte goes out (connect), until the
    // request is written (send), then between answer chunks (receive).
    auto phase = std::make_shared<Phase>(Phase::Connect);
    auto expired = std::make_shared<std::optional<Phase>>();
    auto *timer = new QTimer(raw);
    timer->setSingleShot(true);
    const HttpTimeouts limits = m_timeouts;
    const auto arm = [timer, phase, limits] {
        switch (*phase) {
        case Phase::Connect:
            timer->start(limits.connect);
            break;
        case Phase::Send:
            timer->start(limits.send);
            break;
        case Phase::Receive:
            timer->start(limits.receive);
            break;
        }
    };
    QObject::connect(timer, &QTimer::timeout, raw, [raw, phase, expired] {
        *expired = *phase;
        raw->abort();
    });
    const auto enter = [phase, arm](Phase next) {
        if (*phase == Phase::Receive && next != Phase::Receive)
            return;
        if (*phase == next && next != Phase::Receive)
            return;
        *phase = next;
        arm();
    };
    // Without a body Qt reports neither the end of connecting nor the request
    // going out. Over TLS the handshake shows the connection up (the request
    // follows at once). Over plain HTTP nothing does, so such a request may
    // have reached the panel from its start on: the receive limit applies,
    // and a change is not sent again after it.
    const bool noBody = request.body.isEmpty();
    if (noBody && url.scheme() == QLatin1String("http"))
        *phase = Phase::Receive;
    QObject::connect(raw, &QNetworkReply::encrypted, raw,
                     [enter, noBody] { enter(noBody ? Phase::Receive : Phase::Send); });
    QObject::connect(raw, &QNetworkReply::uploadProgress, raw, [enter](qint64 sent, qint64) {
        if (sent > 0)
            enter(Phase::Send);
    });
    QObject::connect(raw, &QNetworkReply::requestSent, raw, [enter, sends] {
        ++*sends;
        enter(Phase::Receive);
    });
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [enter] { enter(Phase::Receive); });
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw,
                     [enter](qint64, qint64) { enter(Phase::Receive); });
    arm();

    if (!raw->isFinished()) {
        auto rawWatch = qCoro(raw);
        auto waitingForFinished = rawWatch.waitForFinished();
        co_await waitingForFinished;
    }
    timer->stop();

    const QByteArray answerBytes = reader->takeBody();
    m_largestHeld = std::max(m_largestHeld, reader->peakHeld());
    if (reader->breach() != LimitedReader::Breach::none) {
        commonPrint().log(QStringLiteral("请求失败 ") + where + QStringLiteral(": ") +
                          reader->breachDetail());
        const bool tooLarge = reader->breach() == LimitedReader::Breach::tooLarge;
        throw HttpClientError(tooLarge ? K::TooLarge : K::TooSlow, reader->breachText(), true);
    }

    const QVariant statusAttr = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!expired->has_value() && statusAttr.isValid() && !cutShort(*raw, statusAttr.toInt())) {
        HttpAnswer answer;
        answer.status = statusAttr.toInt();
        answer.raw = answerBytes;
        if (!answer.raw.isEmpty()) {
            if (auto parsed = parseJson(answer.raw)) {
                answer.body = std::move(*parsed);
            } else if (answer.status >= 200 && answer.status <= 299 && chunkedJson(*raw) &&
                       !answer.raw.trimmed().isEmpty()) {
                commonPrint().log(QStringLiteral("请求失败 ") + where +
                                  QStringLiteral(": the answer ended before its last chunk"));
                throw HttpClientError(K::ConnectionFailed, QStringLiteral("网络连接失败"), true);
            } else {
                answer.body = Json(std::string(answer.raw.constData(), size_t(answer.raw.size())));
            }
        }
        if (!request.acceptAnyStatus && (answer.status < 200 || answer.status > 299)) {
            commonPrint().log(QStringLiteral("请求被拒绝 ") + where + QStringLiteral(": HTTP ") +
                              QString::number(answer.status));
            throw HttpClientError(K::BadStatus,
                                  QStringLiteral("服务器返回状态码 %1").arg(answer.status), true,
                                  std::move(answer));
        }
        co_return answer;
    }

    std::optional<HttpClientError> error;
    if (expired->has_value()) {
        switch (**expired) {
        case Phase::Connect:
            error.emplace(K::ConnectTimeout, QStringLiteral("连接超时"), false);
            break;
        case Phase::Send:
            error.emplace(K::SendTimeout, QStringLiteral("发送超时"), true);
            break;
        case Phase::Receive:
            error.emplace(K::ReceiveTimeout, QStringLiteral("接收超时"), true);
            break;
        }
    } else {
        const auto code = raw->error();
        switch (code) {
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::HostNotFoundError:
        case QNetworkReply::ProxyConnectionRefusedError:
        case QNetworkReply::ProxyNotFoundError:
        case QNetworkReply::RemoteHostClosedError:
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::UnknownNetworkError:
        case QNetworkReply::ProxyConnectionClosedError:
        case QNetworkReply::ProxyTimeoutError:
        case QNetworkReply::TimeoutError:
        case QNetworkReply::ContentReSendError:
            error.emplace(K::ConnectionFailed, QStringLiteral("网络连接失败"),
                          !neverReachedPanel(code));
            break;
        case QNetworkReply::SslHandshakeFailedError:
            error.emplace(K::Certificate, QStringLiteral("证书验证失败"), true);
            break;
        case QNetworkReply::OperationCanceledError:
            error.emplace(K::Cancelled, QStringLiteral("请求已取消"), true);
            break;
        default:
            error.emplace(K::Other, QStringLiteral("请求失败 (%1)").arg(int(code)), true);
            break;
        }
    }
    commonPrint().log(QStringLiteral("请求失败 ") + where + QStringLiteral(": ") +
                      error->message());
    throw *error;
}

} // namespace tw
