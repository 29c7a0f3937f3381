/*
 * Carries the app's HTTP traffic over two network managers: capped downloads of http and https
 * addresses, and short commands to a helper service on a configured host and port. Each kind has
 * one path, helperCall or fetch, which builds the request, puts its limits on the reply, waits for
 * the end and copies the results out before the reply is deleted. Helper commands turn failure
 * into false, while downloads throw SystemError. The update check sends nothing itself: it asks
 * m_updateSource and compares the version it gets with the installed one. Endpoint, timeouts and
 * hooks are members read as a call runs, so they have to be set before it.
 */
#include "system/request.h"

#include "common/error_text.h"

#include "base/process_wide.h"

#include "common/loggable_address.h"
#include "common/other.h"
#include "log/common_print.h"
#include "models/record.h"
#include "system/app_path.h"
#include "system/http_settings.h"
#include "system/system.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>

#include <utility>

#include <QCoro/QCoroNetworkReply>

#include <algorithm>

namespace tw {

namespace {

// Aborts a download whose answer does not begin in time, or stalls, and
// remembers which. The whole answer's limit is LimitedReader's.
class ReplyWatch : public QObject {
public:
    // Two timers share the work: the first runs from construction until the headers arrive, then
    // metaDataChanged stops it and starts the idle one. A limit of zero or less leaves its timer
    // null, hence the checks before connecting. The watch is a child of the reply, so reason() has
    // to be read before the reply is deleted.
    ReplyWatch(QNetworkReply *reply, std::chrono::milliseconds untilHeaders,
               std::chrono::milliseconds idle)
        : QObject(reply)
        , m_reply(reply) {
        arm(m_headers, untilHeaders,
            QStringLiteral("send timeout: no answer within %1 ms").arg(untilHeaders.count()));
        arm(m_idle, idle,
            QStringLiteral("receive timeout: nothing received for %1 ms").arg(idle.count()));
        if (m_headers)
            connect(reply, &QNetworkReply::metaDataChanged, m_headers, &QTimer::stop);
        if (m_idle) {
            m_idle->stop(); // starts with the answer
            connect(reply, &QNetworkReply::metaDataChanged, m_idle, qOverload<>(&QTimer::start));
            // start() on a running timer begins its interval again, so the limit bounds a gap and
            // not the whole download: with 10000 ms, a body that brings something every 9 seconds
            // goes on.
            connect(reply, &QNetworkReply::downloadProgress, m_idle, qOverload<>(&QTimer::start));
        }
    }
    const QString &reason() const { return m_reason; }

private:
    // The timer comes in by reference so that the member itself is set, or stays null when there
    // is no limit.
    void arm(QTimer *&timer, std::chrono::milliseconds limit, const QString &reason) {
        if (limit.count() <= 0)
            return;
        timer = new QTimer(this);
        timer->setSingleShot(true);
        timer->setInterval(limit);
        connect(timer, &QTimer::timeout, this, [this, reason] {
            // The reason is stored before abort(), because abort() makes the reply emit
            // finished(), on which the waiting download goes on to read it. The first reason is
            // kept.
            if (m_reason.isEmpty())
                m_reason = reason;
            m_reply->abort();
        });
        timer->start();
    }

    QNetworkReply *m_reply;
    QTimer *m_headers = nullptr;
    QTimer *m_idle = nullptr;
    QString m_reason;
};

// Gives 0 when no HTTP status arrived, as an unset attribute converts to 0; callers use that to
// tell a failed connection from an answer with an error status.
int statusOf(QNetworkReply *reply) {
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// The reply's error without the URL's query or credentials (they may hold tokens).
QString errorText(QNetworkReply *reply, const QUrl &url) {
    QString text = reply->errorString();
    const QString full = url.toString();
    // Replacing an empty string would insert the new text around every character of the message.
    if (!full.isEmpty())
        text.replace(full,
                     url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
                         .toString());
    return text;
}

// Parts of a header value split at the commas that stand outside double quotes.
QList<QByteArray> splitAtUnquotedCommas(const QByteArray &value) {
    QList<QByteArray> parts;
    QByteArray part;
    bool quoted = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // Inside quotes a backslash takes the next character with it, so an escaped quote does not
        // end the quoted text. A backslash at the very end has no partner and is added as an
        // ordinary character.
        if (quoted && c == '\\' && i + 1 < value.size()) {
            part += c;
            part += value[++i];
            continue;
        }
        if (c == '"')
            quoted = !quoted;
        if (c == ',' && !quoted) {
            parts << part.trimmed();
            part.clear();
            continue;
        }
        part += c;
    }
    // The last part is added even when empty, so the list has at least one entry: an empty value
    // gives one empty part.
    parts << part.trimmed();
    return parts;
}

// A "content-disposition" part that starts a disposition of its own: a type
// with parameters, or one of the types alone.
bool startsDisposition(const QByteArray &part) {
    // "attachment; filename=a" and a lone "inline" match, but "b.txt" does not: without a
    // semicolon only the three listed types count. This keeps the rest of an unquoted file name
    // with a comma from passing for a second header.
    static const QRegularExpression re(
        QStringLiteral(
            "^(?:[A-Za-z][A-Za-z0-9!#$%&'*+.^_`|~-]*\\s*;|(?:inline|attachment|form-data)\\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(QString::fromLatin1(part)).hasMatch();
}

// The quota keys that a "subscription-userinfo" part names.
QSet<QByteArray> quotaKeys(const QByteArray &part) {
    QSet<QByteArray> keys;
    for (const QByteArray &item : part.split(';')) {
        // The key is what stands before the first "=", compared with case: "upload=1; total=9"
        // gives upload and total. An empty item is harmless, since split() still returns one empty
        // entry for first().
        const QByteArray key = item.trimmed().split('=').first();
        if (key == "upload" || key == "download" || key == "total" || key == "expire")
            keys.insert(key);
    }
    return keys;
}

// Qt joins the lines of a repeated header into one value with ", ". The two
// headers a profile download reads must fail when a server sent them twice,
// so such a joined value is split back into its lines: a "content-disposition"
// whose later part starts a disposition of its own, a "subscription-userinfo"
// that names one quota key in two parts. A comma inside one value (a quoted
// file name) stays.
QList<QPair<QByteArray, QByteArray>>
splitJoinedHeaders(const QList<QPair<QByteArray, QByteArray>> &headers) {
    QList<QPair<QByteArray, QByteArray>> out;
    for (const auto &[name, value] : headers) {
        const QList<QByteArray> parts = splitAtUnquotedCommas(value);
        bool joined = false;
        if (parts.size() > 1 && name.compare("content-disposition", Qt::CaseInsensitive) == 0) {
            // Every later part has to start a disposition, or the value stays whole. "attachment;
            // filename=a, inline" becomes two headers, while "attachment; filename=a, b.txt"
            // remains one.
            joined = std::all_of(parts.begin() + 1, parts.end(), startsDisposition);
        } else if (parts.size() > 1 &&
                   name.compare("subscription-userinfo", Qt::CaseInsensitive) == 0) {
            QSet<QByteArray> seen;
            for (const QByteArray &part : parts) {
                const QSet<QByteArray> keys = quotaKeys(part);
                // The test comes before the part's own keys are added, or each part would clash
                // with itself. "upload=1, upload=2" is split; "upload=1, total=9" repeats no key
                // and stays one value.
                joined = joined || seen.intersects(keys);
                seen.unite(keys);
            }
        }
        if (!joined) {
            out.append({name, value});
            continue;
        }
        for (const QByteArray &part : parts)
            out.append({name, part});
    }
    return out;
}

} // namespace

// Names match without regard to case. A missing header gives none, an empty one an empty string,
// and a second occurrence throws even when both values are equal; splitJoinedHeaders keeps repeats
// visible for this check.
std::optional<QString> HttpResponse::header(const QByteArray &name) const {
    std::optional<QString> value;
    for (const auto &[key, v] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (value)
            throw SystemError(QStringLiteral("The header \"%1\" occurs more than once")
                                  .arg(QString::fromLatin1(name)));
        value = QString::fromUtf8(v);
    }
    return value;
}

Request::Request(QObject *parent)
    : QObject(parent)
    , m_download(new QNetworkAccessManager(this)) {
    // The manager takes ownership of the factory, hence release().
    m_download->setProxyFactory(HttpOverrides::makeFactory().release());
    // Both hooks are functions, so the path and the user agent are worked out when a request needs
    // them and not once here.
    m_corePath = [] { return appPath().corePath(); };
    m_userAgent = [] { return packageUa(QCoreApplication::applicationVersion()); };
}

void Request::setHelperEndpoint(const QString &host, quint16 port) {
    m_helperHost = host;
    m_helperPort = port;
}

// The first two limits go to ReplyWatch, where zero or less switches a limit off; the third goes
// to the LimitedReader. A download already running keeps the limits it started with.
void Request::setDownloadTimeouts(std::chrono::milliseconds send, std::chrono::milliseconds receive,
                                  std::chrono::milliseconds whole) {
    m_sendTimeout = send;
    m_receiveTimeout = receive;
    m_wholeTimeout = whole;
}

// Counts the helper calls in flight, which share one manager made by the first of them. With two
// overlapping calls the count goes 1, 2, 1, 0, and only the step to 0 drops the manager.
Request::HelperCallScope::HelperCallScope(Request &request)
    : m_request(&request) {
    if (!request.m_helper) {
        request.m_helper = new QNetworkAccessManager(&request);
        // The helper service is on loopback: never through a proxy.
        request.m_helper->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    }
    ++request.m_helperCalls;
}

Request::HelperCallScope::~HelperCallScope() {
    // Gone with the request itself when that went first.
    if (!m_request || --m_request->m_helperCalls > 0)
        return;
    // Its replies are its children: they go with it, after their callers.
    m_request->m_helper->deleteLater();
    // Cleared at once, so a call that starts before the deferred deletion makes a new manager and
    // does not use the dying one.
    m_request->m_helper = nullptr;
}

QNetworkAccessManager &Request::HelperCallScope::manager() const {
    return *m_request->m_helper;
}

// Any verb other than "GET" is sent as a POST. HTTP and transport failures do not throw but come
// back as text in the answer's error, which is empty only for a 2xx status.
QCoro::Task<Request::HelperAnswer> Request::helperCall(QByteArray verb, QString path,
                                                       QByteArray body) {
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(m_helperHost);
    url.setPort(m_helperPort);
    url.setPath(path);
    QNetworkRequest req(url);
    req.setHeader(QNetworkRequest::UserAgentHeader, helperClientUa());
    req.setRawHeader("Accept", "text/plain");
    if (!body.isEmpty())
        req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // Redirects are not followed: a 302 comes back as it is and ends as the error "HTTP status
    // 302".
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     QNetworkRequest::ManualRedirectPolicy);

    // Has to live across the wait and until the reply has been read, because its end may delete
    // the manager together with the reply.
    HelperCallScope scope(*this);
    QNetworkAccessManager &helper = scope.manager();
    QNetworkReply *reply = verb == "GET" ? helper.get(req) : helper.post(req, body);
    auto *reader = new LimitedReader(reply, {kHelperMaxAnswerBytes, m_helperTimeout});
    auto replyWatch = qCoro(reply);
    auto waitingForFinished = replyWatch.waitForFinished();
    co_await waitingForFinished;

    HelperAnswer answer;
    answer.status = statusOf(reply);
    answer.body = reader->takeBody();
    // Qt also reports an error for statuses such as 404, so only an error without any status
    // counts as a transport failure; a 404 becomes "HTTP status 404" below.
    const bool transportError = reply->error() != QNetworkReply::NoError && answer.status == 0;
    if (reader->breach() == LimitedReader::Breach::tooSlow) {
        answer.error = QStringLiteral("timed out after %1 ms").arg(m_helperTimeout.count());
    } else if (reader->breach() != LimitedReader::Breach::none) {
        answer.error = reader->breachDetail();
    } else if (transportError) {
        answer.error = reply->errorString();
    } else {
        answer.transferred = true;
        if (answer.status < 200 || answer.status > 299)
            answer.error = QStringLiteral("HTTP status %1").arg(answer.status);
    }
    reply->deleteLater();
    co_return answer;
}

QCoro::Task<bool> Request::pingHelper() {
    try {
        auto askingHelper = helperCall("GET", QStringLiteral("/ping"), {});
        const HelperAnswer answer = co_await askingHelper;
        if (!answer.error.isEmpty()) {
            commonPrint().log(QStringLiteral("pingHelper error: ") + answer.error);
            co_return false;
        }
        // The body has to equal the tag exactly, so a different service answering 200 on this
        // port, or a helper with another tag, gives false.
        co_return answer.status == 200 && answer.body == kHelperVersionTag;
    } catch (const std::exception &e) {
        commonPrint().log(QStringLiteral("pingHelper error: ") + QString::fromUtf8(e.what()));
        co_return false;
    }
}

// Does not contact the helper: it runs the service check when one is set, else asks the system
// whether the app has admin rights. An exception counts as false.
QCoro::Task<bool> Request::ping() {
    try {
        if (m_serviceCheck) {
            auto checkingService = m_serviceCheck();
            co_return co_await checkingService;
        }
        auto checkingIsAdmin = tw::system().checkIsAdmin();
        co_return co_await checkingIsAdmin;
    } catch (const std::exception &e) {
        commonPrint().log(QStringLiteral("checkIsAdmin error: ") + QString::fromUtf8(e.what()));
        co_return false;
    }
}

QCoro::Task<bool> Request::startCoreByHelper(QString arg) {
    return startCore(m_corePath ? m_corePath() : QString(), std::move(arg));
}

QCoro::Task<bool> Request::startCore(QString enginePath, QString arg) {
    try {
        // Members in this order: "path", then "arg".
        Json payload = Json::object();
        payload["path"] = enginePath.toStdString();
        payload["arg"] = arg.toStdString();
        const QByteArray body = QByteArray::fromStdString(payload.dump());
        auto askingHelper = helperCall("POST", QStringLiteral("/start"), body);
        const HelperAnswer answer = co_await askingHelper;
        if (!answer.error.isEmpty()) {
            commonPrint().log(QStringLiteral("startCoreByHelper error: ") + answer.error);
            co_return false;
        }
        // An empty body is the sign of success; a 200 that carries text gives false.
        co_return answer.status == 200 && answer.body.isEmpty();
    } catch (const std::exception &e) {
        commonPrint().log(QStringLiteral("startCoreByHelper error: ") +
                          QString::fromUtf8(e.what()));
        co_return false;
    }
}

// Success is judged as in startCore: status 200 and nothing in the body.
QCoro::Task<bool> Request::stopCoreByHelper() {
    try {
        auto askingHelper = helperCall("POST", QStringLiteral("/stop"), {});
        const HelperAnswer answer = co_await askingHelper;
        co_return answer.error.isEmpty() && answer.status == 200 && answer.body.isEmpty();
    } catch (...) {
        commonPrint().log(QStringLiteral("stopCoreByHelper error: ") +
                          describeError(std::current_exception()));
        co_return false;
    }
}

QCoro::Task<HttpResponse> Request::getFileResponseForUrl(QUrl url, qint64 maxBytes) {
    auto fetching = fetch(std::move(url), maxBytes, nullptr);
    co_return co_await fetching;
}

QCoro::Task<HttpResponse> Request::downloadToFile(QUrl url, QString path, qint64 maxBytes) {
    // Opened and emptied before the request, so an unwritable path fails without network traffic,
    // but the earlier content is gone even if the download then throws. The file lives in the
    // coroutine's frame, which keeps the sink pointer valid during the wait.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw SystemError(file.errorString());
    auto fetching = fetch(std::move(url), maxBytes, &file);
    HttpResponse response = co_await fetching;
    // Writes out what QFile still buffers, so that a late write error, such as a full disk, fails
    // the download; close() returns no result.
    if (!file.flush())
        throw SystemError(file.errorString());
    file.close();
    co_return response;
}

QCoro::Task<HttpResponse> Request::fetch(QUrl url, qint64 maxBytes, QIODevice *sink) {
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty())
        throw SystemError(QStringLiteral("仅支持 http 和 https 地址"));
    // There is no value for "unlimited": zero and negative caps are refused before anything is
    // sent.
    if (maxBytes <= 0)
        throw SystemError(QStringLiteral("A download needs a size cap"));

    QNetworkRequest req(url);
    req.setHeader(QNetworkRequest::UserAgentHeader,
                  m_userAgent ? m_userAgent() : packageUa(QCoreApplication::applicationVersion()));
    // A fresh connection each time: Qt starts a request at once on an idle
    // kept-alive connection, before the reply can be told to bound its read
    // buffer, and then reads a body that never pauses whole into memory.
    req.setRawHeader("Connection", "close");
    QNetworkReply *reply = m_download->get(req);
    // The watch and the reader are attached before the first wait, so the limits hold from the
    // start of the transfer.
    auto *watch = new ReplyWatch(reply, m_sendTimeout, m_receiveTimeout);
    auto *reader = new LimitedReader(reply, {maxBytes, m_wholeTimeout}, sink);
    auto replyWatch = qCoro(reply);
    auto waitingForFinished = replyWatch.waitForFinished();
    co_await waitingForFinished;

    HttpResponse response;
    response.statusCode = statusOf(reply);
    response.body = reader->takeBody();
    response.bodySize = reader->received();
    response.headers = splitJoinedHeaders(reply->rawHeaderPairs());
    // The highest peak over all downloads so far; it is updated before the checks below, so failed
    // downloads count too.
    m_largestHeld = std::max(m_largestHeld, reader->peakHeld());
    const QString reason = watch->reason();
    const LimitedReader::Breach breach = reader->breach();
    const QString breachText = reader->breachText();
    const QString breachDetail = reader->breachDetail();
    const auto error = reply->error();
    const QString text = errorText(reply, url);
    reply->deleteLater();

    // The order goes from the most specific cause to the most general. A download that stalls
    // after a 200 has a good status and only a cancelled error from abort(), so the watch's reason
    // has to come before both. Status 0 passes the status check and is left to the transport error
    // at the end.
    if (breach != LimitedReader::Breach::none) {
        commonPrint().log(QStringLiteral("download of ") + loggableAddress(url) +
                          QStringLiteral(" ended: ") + breachDetail);
        throw SystemError(breachText);
    }
    if (!reason.isEmpty())
        throw SystemError(reason);
    if (response.statusCode != 0 && (response.statusCode < 200 || response.statusCode > 299))
        throw SystemError(QStringLiteral("HTTP status %1").arg(response.statusCode));
    if (error != QNetworkReply::NoError)
        throw SystemError(text);
    co_return response;
}

// Drops the error text: none can mean no newer version or a failed check, which only
// checkForUpdateOutcome tells apart.
QCoro::Task<std::optional<Json>> Request::checkForUpdate() {
    QCoro::Task<UpdateCheck> check = checkForUpdateOutcome();
    const UpdateCheck outcome = co_await check;
    co_return outcome.offer;
}

// Ends in one of three ways: an offer, an error when the source threw, or neither when there is no
// source, no answer, no version or nothing newer.
QCoro::Task<UpdateCheck> Request::checkForUpdateOutcome() {
    UpdateCheck outcome;
    std::optional<Json> answer;
    try {
        if (m_updateSource) {
            auto asking = m_updateSource();
            answer = co_await asking;
        }
    } catch (const std::exception &e) {
        outcome.error = QString::fromUtf8(e.what());
        commonPrint().log(QStringLiteral("checkForUpdate error: ") + *outcome.error);
        co_return outcome;
    }
    if (!answer)
        co_return outcome;
    try {
        if (!answer->is_object() || !answer->contains("version") || (*answer)["version"].is_null())
            co_return outcome;
        const Json &value = (*answer)["version"];
        // A version that is not a string is taken as its JSON text, so the number 2 becomes "2".
        const QString version =
            QString::fromStdString(value.is_string() ? value.get<std::string>() : value.dump());
        // Removes every "v", not just a leading one, then the outer spaces: "v1.3.0" compares as
        // "1.3.0".
        const auto normalise = [](QString v) { return v.remove(QLatin1Char('v')).trimmed(); };
        const QString installed =
            m_appVersion ? m_appVersion() : QCoreApplication::applicationVersion();
        if (other::compareVersions(normalise(version), normalise(installed)) != 1)
            co_return outcome;
        // Works on a copy, so the catch below still has the answer unchanged to offer. A body that
        // is present is kept, whatever it holds.
        Json offer = *answer;
        if (!offer.contains("body"))
            offer["body"] = "新版本发布";
        outcome.offer = std::move(offer);
        co_return outcome;
    } catch (const std::exception &e) {
        // The record is offered as it came when its version can't be compared.
        commonPrint().log(QStringLiteral("checkForUpdate compare error: ") +
                          QString::fromUtf8(e.what()));
        outcome.offer = answer;
        co_return outcome;
    }
}

Request &request() {
    return ProcessWide<Request>::get();
}

} // namespace tw
