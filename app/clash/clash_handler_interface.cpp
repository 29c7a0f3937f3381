#include "clash/clash_handler_interface.h"

#include "clash/clash_message.h"
#include "common/async_utils.h"
#include "common/completer.h"
#include "common/other.h"
#include "models/core.h"
#include "system/common_print.h"

#include <QPointer>
#include <QTimer>

namespace tw {

using std::chrono::milliseconds;

struct ClashHandlerInterface::Pending {
    // Completes the request with a reply's data; false when the data is not
    // of the requester's kind or the request was already completed.
    std::function<bool(const Json &)> complete;
};

namespace {

template <class T> struct ResultKind;

template <> struct ResultKind<QString> {
    static Json defaultValue() { return Json(""); }
    static QString fallback() { return QString(); }
    static bool read(const Json &data, QString &out) {
        if (!data.is_string())
            return false;
        out = jsonString(data);
        return true;
    }
};

template <> struct ResultKind<bool> {
    static Json defaultValue() { return Json(false); }
    static bool fallback() { return false; }
    static bool read(const Json &data, bool &out) {
        if (!data.is_boolean())
            return false;
        out = data.get<bool>();
        return true;
    }
};

template <> struct ResultKind<Json> {
    static Json defaultValue() { return Json(nullptr); }
    static Json fallback() { return Json(nullptr); }
    static bool read(const Json &data, Json &out) {
        out = data;
        return true;
    }
};

} // namespace

QString makeRequestId(ActionMethod method) {
    return enumJsonName(method) + u'#' + other::id();
}

ClashHandlerInterface::ClashHandlerInterface(QObject *parent)
    : QObject(parent) {}

ClashHandlerInterface::~ClashHandlerInterface() = default;

milliseconds ClashHandlerInterface::effectiveTimeout(std::optional<milliseconds> timeout) const {
    if (m_timeoutOverride)
        return *m_timeoutOverride;
    return timeout.value_or(kDefaultRequestTimeout);
}

template <class T>
QCoro::Task<T> ClashHandlerInterface::invoke(ActionMethod method, Json data,
                                             std::optional<milliseconds> timeout,
                                             std::function<T()> onTimeout) {
    const QString id = makeRequestId(method);
    Completer<T> completer;
    auto pending = std::make_shared<Pending>();
    pending->complete = [completer](const Json &replyData) mutable {
        T value{};
        if (!ResultKind<T>::read(replyData, value))
            return false;
        return completer.complete(std::move(value));
    };
    m_pending.insert(id, pending);

    Action action;
    action.method = method;
    action.data = std::move(data);
    action.defaultValue = ResultKind<T>::defaultValue();
    action.id = id;
    sendMessage(jsonText(action));

    if (!onTimeout)
        onTimeout = [] { return ResultKind<T>::fallback(); };
    // The entry stays until 300 ms after the time-out, whether or not the
    // reply came; the timer belongs to this object, so it goes with it.
    const std::chrono::milliseconds wait = effectiveTimeout(timeout);
    auto *cleanUp = new QTimer(this);
    cleanUp->setSingleShot(true);
    connect(cleanUp, &QTimer::timeout, this, [this, cleanUp, id, pending, completer]() mutable {
        cleanUp->deleteLater();
        if (m_pending.value(id) == pending)
            m_pending.remove(id);
        // Nobody reads the result any more; completing it lets the waiting
        // side of the time-out go.
        completer.complete(ResultKind<T>::fallback());
    });
    cleanUp->start(wait + kSafeFutureLastDelay);
    co_return co_await withTimeout(completer.future(), wait, std::move(onTimeout));
}

template QCoro::Task<QString> ClashHandlerInterface::invoke<QString>(ActionMethod, Json,
                                                                     std::optional<milliseconds>,
                                                                     std::function<QString()>);
template QCoro::Task<bool> ClashHandlerInterface::invoke<bool>(ActionMethod, Json,
                                                               std::optional<milliseconds>,
                                                               std::function<bool()>);
template QCoro::Task<Json> ClashHandlerInterface::invoke<Json>(ActionMethod, Json,
                                                               std::optional<milliseconds>,
                                                               std::function<Json()>);

void ClashHandlerInterface::handleResult(const ActionResult &result) {
    const std::shared_ptr<Pending> pending =
        result.id ? m_pending.value(*result.id) : std::shared_ptr<Pending>();
    bool ok = true;
    if (result.method == ActionMethod::message) {
        if (!result.data.is_string()) {
            ok = false;
        } else {
            clashMessage().add(jsonString(result.data));
            if (pending)
                ok = pending->complete(Json(true));
        }
    } else if (pending) {
        switch (replyDataKind(result.method)) {
        case ReplyDataKind::text:
            ok = result.data.is_string() && pending->complete(result.data);
            break;
        case ReplyDataKind::boolean:
            ok = result.data.is_boolean() && pending->complete(result.data);
            break;
        case ReplyDataKind::asReceived:
            ok = pending->complete(result.data);
            break;
        }
    }
    if (!ok)
        commonPrint().log(result.id.value_or(QStringLiteral("null")));
}

// ---- Thin operations -----------------------------------------------------

QCoro::Task<bool> ClashHandlerInterface::init(const QString &homeDir, milliseconds timeout) {
    return invoke<bool>(ActionMethod::initClash, Json(toStd(homeDir)), timeout);
}

QCoro::Task<bool> ClashHandlerInterface::isInit() {
    return invoke<bool>(ActionMethod::getIsInit);
}

QCoro::Task<bool> ClashHandlerInterface::setState(const QString &coreStateJson) {
    return invoke<bool>(ActionMethod::setState, Json(toStd(coreStateJson)));
}

QCoro::Task<QString> ClashHandlerInterface::updateConfig(const QString &paramsJson,
                                                         milliseconds timeout) {
    return invoke<QString>(ActionMethod::updateConfig, Json(toStd(paramsJson)), timeout);
}

QCoro::Task<QString> ClashHandlerInterface::validateConfig(const QString &text) {
    return invoke<QString>(ActionMethod::validateConfig, Json(toStd(text)));
}

QCoro::Task<QString> ClashHandlerInterface::getProxies(milliseconds timeout) {
    return invoke<QString>(ActionMethod::getProxies, nullptr, timeout);
}

QCoro::Task<QString> ClashHandlerInterface::changeProxy(const QString &paramsJson) {
    return invoke<QString>(ActionMethod::changeProxy, Json(toStd(paramsJson)));
}

QCoro::Task<QString> ClashHandlerInterface::asyncTestDelay(const QString &requestJson,
                                                           milliseconds timeout,
                                                           std::function<QString()> onTimeout) {
    return invoke<QString>(ActionMethod::asyncTestDelay, Json(toStd(requestJson)), timeout,
                           std::move(onTimeout));
}

QCoro::Task<QString> ClashHandlerInterface::getConnections() {
    return invoke<QString>(ActionMethod::getConnections);
}

QCoro::Task<bool> ClashHandlerInterface::closeConnections() {
    return invoke<bool>(ActionMethod::closeConnections);
}

QCoro::Task<bool> ClashHandlerInterface::closeConnection(const QString &id) {
    return invoke<bool>(ActionMethod::closeConnection, Json(toStd(id)));
}

QCoro::Task<QString> ClashHandlerInterface::getExternalProviders() {
    return invoke<QString>(ActionMethod::getExternalProviders);
}

QCoro::Task<QString> ClashHandlerInterface::getExternalProvider(const QString &name) {
    return invoke<QString>(ActionMethod::getExternalProvider, Json(toStd(name)));
}

QCoro::Task<QString> ClashHandlerInterface::updateGeoData(const QString &paramsJson,
                                                          milliseconds timeout) {
    return invoke<QString>(ActionMethod::updateGeoData, Json(toStd(paramsJson)), timeout);
}

QCoro::Task<QString> ClashHandlerInterface::getTraffic() {
    return invoke<QString>(ActionMethod::getTraffic);
}

QCoro::Task<QString> ClashHandlerInterface::getTotalTraffic() {
    return invoke<QString>(ActionMethod::getTotalTraffic);
}

QCoro::Task<Json> ClashHandlerInterface::resetTraffic() {
    return invoke<Json>(ActionMethod::resetTraffic);
}

QCoro::Task<Json> ClashHandlerInterface::startLog() {
    return invoke<Json>(ActionMethod::startLog);
}

QCoro::Task<bool> ClashHandlerInterface::stopLog() {
    return invoke<bool>(ActionMethod::stopLog);
}

QCoro::Task<bool> ClashHandlerInterface::startListener() {
    return invoke<bool>(ActionMethod::startListener);
}

QCoro::Task<bool> ClashHandlerInterface::stopListener() {
    return invoke<bool>(ActionMethod::stopListener);
}

QCoro::Task<bool> ClashHandlerInterface::forceGc() {
    return invoke<bool>(ActionMethod::forceGc);
}

} // namespace tw
