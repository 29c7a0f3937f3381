#pragma once

// The request layer above the engine transport: invoke() turns one call into
// an Action with a unique id and waits for the matching reply (or gives a
// default after its time-out); handleResult() matches each reply to its
// request. The transport (ClashService) supplies sendMessage() and the
// engine's life cycle.

#include "clash/action_wire.h"
#include "clash/open_requests.h"
#include "enum/enums.h"
#include "models/record.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tw {

struct ActionResult;

// Default time-out of a request without its own.
inline constexpr std::chrono::milliseconds kDefaultRequestTimeout{30000};

class ClashHandlerInterface : public QObject {
    Q_OBJECT
public:
    // The requests' time-outs follow the event loop's precise timer.
    explicit ClashHandlerInterface(QObject *parent = nullptr);
    // They follow `deadlineTimer` (none: the event loop's); tests hand in a
    // clock of their own.
    explicit ClashHandlerInterface(std::unique_ptr<DeadlineTimer> deadlineTimer,
                                   QObject *parent = nullptr);
    ~ClashHandlerInterface() override;

    // Sends one request and gives its reply's data, or `onTimeout()` (the
    // default value: "" / false / null) when no reply came within `timeout`.
    // T is QString or std::string (text requests), bool (boolean requests) or
    // Json (untyped).
    // The request ends exactly once, by its reply or by its time-out.
    template <class T>
    [[nodiscard]] QCoro::Task<T>
    invoke(ActionMethod method, Json data = nullptr,
           std::optional<std::chrono::milliseconds> timeout = std::nullopt,
           std::function<T()> onTimeout = {});

    // The same for a request line built beforehand (off the UI thread, as a
    // rule) with `id`, which must be the id the line carries.
    template <class T>
    [[nodiscard]] QCoro::Task<T> invokeLine(RequestId id, QByteArray line,
                                            std::optional<std::chrono::milliseconds> timeout,
                                            std::function<T()> onTimeout = {});

    // Called by the transport for every reply line.
    void handleResult(const ActionResult &result);
    // The same for a reply read field by field (see action_wire.h).
    void handleReply(ActionMethod method, Json data, std::optional<std::string_view> id);

    // Number of open requests: sent and neither answered nor timed out.
    int pendingCount() const { return m_open.size(); }

    // Tests: every request waits this long instead of its own time-out.
    void setTimeoutOverride(std::optional<std::chrono::milliseconds> timeout) {
        m_timeoutOverride = timeout;
    }

    // The transport.
    virtual void sendMessage(const QString &text) = 0;
    // One request line (UTF-8 JSON, without its line feed). By default handed
    // to sendMessage(); a transport may take the bytes as they are.
    virtual void sendRequestLine(QByteArray line);
    [[nodiscard]] virtual QCoro::Task<void> reStart() = 0;
    [[nodiscard]] virtual QCoro::Task<bool> shutdown() = 0;
    [[nodiscard]] virtual QCoro::Task<bool> destroy() = 0;
    [[nodiscard]] virtual QCoro::Task<bool> preload() = 0;

    // Thin operations, one per request (no decoding).
    [[nodiscard]] QCoro::Task<bool> init(const QString &homeDir, std::chrono::milliseconds timeout);
    [[nodiscard]] QCoro::Task<bool> isInit();
    [[nodiscard]] QCoro::Task<bool> setState(const QString &coreStateJson);
    [[nodiscard]] QCoro::Task<QString> updateConfig(const QString &paramsJson,
                                                    std::chrono::milliseconds timeout);
    [[nodiscard]] QCoro::Task<QString> validateConfig(const QString &text);
    [[nodiscard]] QCoro::Task<QString> getProxies(std::chrono::milliseconds timeout);
    [[nodiscard]] QCoro::Task<QString> changeProxy(const QString &paramsJson);
    [[nodiscard]] QCoro::Task<QString> asyncTestDelay(const QString &requestJson,
                                                      std::chrono::milliseconds timeout,
                                                      std::function<QString()> onTimeout);
    // The engine's UTF-8 text as it came: thousands of connections a second,
    // decoded on a worker.
    [[nodiscard]] QCoro::Task<std::string> getConnections();
    [[nodiscard]] QCoro::Task<bool> closeConnections();
    [[nodiscard]] QCoro::Task<bool> closeConnection(const QString &id);
    [[nodiscard]] QCoro::Task<QString> getExternalProviders();
    [[nodiscard]] QCoro::Task<QString> getExternalProvider(const QString &name);
    [[nodiscard]] QCoro::Task<QString> updateGeoData(const QString &paramsJson,
                                                     std::chrono::milliseconds timeout);
    [[nodiscard]] QCoro::Task<QString> getTraffic();
    [[nodiscard]] QCoro::Task<QString> getTotalTraffic();
    [[nodiscard]] QCoro::Task<Json> resetTraffic();
    [[nodiscard]] QCoro::Task<Json> startLog();
    [[nodiscard]] QCoro::Task<bool> stopLog();
    // None when the engine did not answer in time (or the link was lost).
    [[nodiscard]] QCoro::Task<std::optional<bool>> startListener();
    [[nodiscard]] QCoro::Task<bool> stopListener();
    [[nodiscard]] QCoro::Task<bool> forceGc();

protected:
    std::chrono::milliseconds
    effectiveTimeout(std::optional<std::chrono::milliseconds> timeout) const;
    // The engine the open requests were sent to is gone: they end now with
    // their time-out results instead of holding their callers until then.
    void endOpenRequests() { m_open.endAll(); }

private:
    OpenRequests m_open;
    std::optional<std::chrono::milliseconds> m_timeoutOverride;
};

} // namespace tw
