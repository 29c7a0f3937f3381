#pragma once

// The app's HTTP requests that are not panel calls:
//   - the helper service's client (ping, start and stop of the engine) on
//     127.0.0.1:47890, each bounded by 2 s and never failing: false instead;
//   - the download of a file by URL (subscription profiles, pictures), with
//     the app's User-Agent and the process-wide proxy rule, each within a
//     size cap its caller names and a whole-answer time limit.

#include "models/record.h"
#include "platform/helper_service_info.h"
#include "system/limited_reader.h"
#include "system/system_error.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

class QIODevice;
class QNetworkAccessManager;

namespace tw {

struct HttpResponse {
    int statusCode = 0;
    QByteArray body; // empty when the body went to a file
    qint64 bodySize = 0;
    QList<QPair<QByteArray, QByteArray>> headers; // as received

    // The header's value by name (any case), none when absent. A header that
    // occurs more than once raises a SystemError naming it.
    std::optional<QString> header(const QByteArray &name) const;
};

// What an update check found: a newer version's record, or why the check
// failed; neither when the app is current.
struct UpdateCheck {
    std::optional<Json> offer;
    std::optional<QString> error;
};

class Request : public QObject {
    Q_OBJECT
public:
    // The version tag the helper service of this release answers to a ping.
    static constexpr const char *kHelperVersionTag = helper::kVersionTag;
    static constexpr quint16 kHelperPort = helper::kPort;
    static constexpr std::chrono::milliseconds kHelperTimeout{2000};
    static constexpr std::chrono::milliseconds kDownloadSendTimeout{35000};
    static constexpr std::chrono::milliseconds kDownloadReceiveTimeout{40000};
    // The whole download, however steadily its bytes come.
    static constexpr std::chrono::milliseconds kDownloadWholeTimeout{120000};
    // A helper-service answer is a version tag or an error text.
    static constexpr qint64 kHelperMaxAnswerBytes = 64 * 1024;

    explicit Request(QObject *parent = nullptr);

    // Test hooks and wiring.
    void setHelperEndpoint(const QString &host, quint16 port);
    void setHelperTimeout(std::chrono::milliseconds timeout) { m_helperTimeout = timeout; }
    void setDownloadTimeouts(std::chrono::milliseconds send, std::chrono::milliseconds receive,
                             std::chrono::milliseconds whole = kDownloadWholeTimeout);
    // The engine executable named in a start request (AppPath.corePath by default).
    void setCorePathProvider(std::function<QString()> provider) {
        m_corePath = std::move(provider);
    }
    // The User-Agent of downloads, read when each download starts (the
    // app's own by default).
    void setUserAgentProvider(std::function<QString()> provider) {
        m_userAgent = std::move(provider);
    }

    [[nodiscard]] QCoro::Task<bool> pingHelper();
    [[nodiscard]] QCoro::Task<bool> startCoreByHelper(QString arg);
    [[nodiscard]] QCoro::Task<bool> stopCoreByHelper();

    // What the engine transport asks of the helper service (the composition
    // root hands these to it). "Is it there" is System.checkIsAdmin: on
    // Windows the service must be reported running by "sc query" and answer
    // its ping; elsewhere the ping decides. Never raises: a check that fails
    // is logged and gives false.
    [[nodiscard]] QCoro::Task<bool> ping();
    [[nodiscard]] QCoro::Task<bool> start(const QString &enginePath, const QString &arg) {
        return startCore(enginePath, arg);
    }
    [[nodiscard]] QCoro::Task<bool> stop() { return stopCoreByHelper(); }

    // The update offer: the manifest's record (with "body" defaulted to
    // "新版本发布") when its version is newer than the app's, else none.
    // Never raises. The source is the panel client's manifest check
    // (ApiService.fetchAppUpdate), set at start-up; a source that raises
    // counts as no offer here.
    [[nodiscard]] QCoro::Task<std::optional<Json>> checkForUpdate();
    // The same, telling a failed check (the source raised: `error`) from
    // "no newer version" (neither offer nor error), for the check the user
    // asks for.
    [[nodiscard]] QCoro::Task<UpdateCheck> checkForUpdateOutcome();
    void setUpdateSource(std::function<QCoro::Task<std::optional<Json>>()> source) {
        m_updateSource = std::move(source);
    }
    // How ping() learns whether the helper service runs (System.checkIsAdmin
    // of system() by default).
    void setServiceCheck(std::function<QCoro::Task<bool>()> check) {
        m_serviceCheck = std::move(check);
    }
    // The installed version (the package's by default).
    void setAppVersionProvider(std::function<QString()> provider) {
        m_appVersion = std::move(provider);
    }

    // GET of an http or https URL; any other address is refused before a
    // request is made. Errors reach the caller as SystemError. An answer
    // larger than `maxBytes` (which must be positive) is cut off as it
    // arrives, one that is not whole within the whole-download limit is
    // ended; both raise with the customer's text (answerTooLargeText,
    // answerTooSlowText) and are logged.
    [[nodiscard]] QCoro::Task<HttpResponse> getFileResponseForUrl(QUrl url, qint64 maxBytes);
    // The same, the body written to the file at `path` as it arrives (made
    // anew; left incomplete on failure, for the caller to remove) instead of
    // being kept: the answer's bodySize tells its length.
    [[nodiscard]] QCoro::Task<HttpResponse> downloadToFile(QUrl url, QString path, qint64 maxBytes);

    // The most body bytes any download held in memory at once (tests).
    qint64 largestHeldAnswer() const { return m_largestHeld; }
    void forgetLargestHeldAnswer() { m_largestHeld = 0; }

private:
    struct HelperAnswer {
        bool transferred = false; // an HTTP answer came (any status)
        int status = 0;
        QByteArray body;
        QString error; // why there is no usable answer
    };
    [[nodiscard]] QCoro::Task<bool> startCore(QString enginePath, QString arg);
    [[nodiscard]] QCoro::Task<HelperAnswer> helperCall(QByteArray verb, QString path,
                                                       QByteArray body);
    [[nodiscard]] QCoro::Task<HttpResponse> fetch(QUrl url, qint64 maxBytes, QIODevice *sink);

    // The helper service's manager lives only while a call is under way:
    // the helper is asked a few times a run, and a manager that has sent a
    // request keeps a thread and a heap arena for as long as it lives.
    class HelperCallScope {
    public:
        explicit HelperCallScope(Request &request);
        ~HelperCallScope();
        HelperCallScope(const HelperCallScope &) = delete;
        HelperCallScope &operator=(const HelperCallScope &) = delete;
        QNetworkAccessManager &manager() const;

    private:
        QPointer<Request> m_request;
    };

    QNetworkAccessManager *m_helper = nullptr;
    int m_helperCalls = 0;
    QNetworkAccessManager *m_download;
    QString m_helperHost = QStringLiteral("127.0.0.1");
    quint16 m_helperPort = kHelperPort;
    std::chrono::milliseconds m_helperTimeout = kHelperTimeout;
    std::chrono::milliseconds m_sendTimeout = kDownloadSendTimeout;
    std::chrono::milliseconds m_receiveTimeout = kDownloadReceiveTimeout;
    std::chrono::milliseconds m_wholeTimeout = kDownloadWholeTimeout;
    qint64 m_largestHeld = 0;
    std::function<QString()> m_corePath;
    std::function<QString()> m_userAgent;
    std::function<QCoro::Task<std::optional<Json>>()> m_updateSource;
    std::function<QString()> m_appVersion;
    std::function<QCoro::Task<bool>()> m_serviceCheck;
};

// The one instance, made by the composition root (see base/process_wide.h).
Request &request();

} // namespace tw
