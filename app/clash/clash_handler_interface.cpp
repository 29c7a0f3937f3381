/*
 * Sends requests to the engine and hands each reply to the coroutine that waits for it. invoke()
 * makes an id and a request line; invokeLine() enters a waiter under that id in the table of open
 * requests, sends the line and suspends. Incoming replies reach handleReply(), which checks the
 * kind of the data and completes the request with the same id, while the table's deadline ends the
 * wait when no reply comes. ResultKind ties a C++ result type to the JSON that goes out and comes
 * back. The operations at the end choose a method, its data and a result type.
 */
#include "clash/clash_handler_interface.h"

#include "clash/action_wire.h"
#include "clash/clash_message.h"
#include "log/common_print.h"
#include "models/core.h"

namespace tw {

using std::chrono::milliseconds;

namespace {

// What invokeLine() and invoke() need to know of a result type: the reply kind for the waiter, the
// default value written into the request, the result when no reply came and no hook was given, and
// how to take the value from the reply. It has no general definition, so an unsupported type fails
// to compile.
template <class T> struct ResultKind;

// The fallback is an empty text, so without a time-out hook a caller cannot tell a missing answer
// from an empty one.
template <> struct ResultKind<QString> {
    static constexpr ReplyKind kind = ReplyKind::text;
    static Json defaultValue() { return Json(""); }
    static QString fallback() { return QString(); }
    static QString take(const Json &data) { return jsonString(data); }
};

// A text taken as the engine's UTF-8, for replies decoded further on a worker.
template <> struct ResultKind<std::string> {
    static constexpr ReplyKind kind = ReplyKind::text;
    static Json defaultValue() { return Json(""); }
    static std::string fallback() { return std::string(); }
    // Takes the reply by non-const reference so that the text, possibly a very large one, is moved
    // out and not copied. The waiter's reply is not read again afterwards.
    static std::string take(Json &data) { return std::move(data.get_ref<std::string &>()); }
};

// A missing answer and a refusal both give false here; startListener() shows how to tell them
// apart.
template <> struct ResultKind<bool> {
    static constexpr ReplyKind kind = ReplyKind::boolean;
    static Json defaultValue() { return Json(false); }
    static bool fallback() { return false; }
    static bool take(const Json &data) { return data.get<bool>(); }
};

// For methods whose data may be of any kind. A null result may be the engine's own data or stand
// for no reply.
template <> struct ResultKind<Json> {
    static constexpr ReplyKind kind = ReplyKind::any;
    static Json defaultValue() { return Json(nullptr); }
    static Json fallback() { return Json(nullptr); }
    static Json take(Json &data) { return std::move(data); }
};

} // namespace

ClashHandlerInterface::ClashHandlerInterface(QObject *parent)
    : ClashHandlerInterface(nullptr, parent) {}

// A null timer selects the event-loop one, and that is what the shorter constructor passes.
ClashHandlerInterface::ClashHandlerInterface(std::unique_ptr<DeadlineTimer> deadlineTimer,
                                             QObject *parent)
    : QObject(parent)
    , m_open(deadlineTimer ? std::move(deadlineTimer) : makeEventLoopDeadlineTimer()) {}

ClashHandlerInterface::~ClashHandlerInterface() = default;

// The line is UTF-8 and sendMessage() takes a QString. The conversion replaces invalid bytes with
// U+FFFD.
void ClashHandlerInterface::sendRequestLine(QByteArray line) {
    sendMessage(QString::fromUtf8(line));
}

// The override wins even over a time-out the caller gave: with an override of 50 ms a request for
// 5000 ms gets 50. Without it the caller's value counts, and after that the default.
milliseconds ClashHandlerInterface::effectiveTimeout(std::optional<milliseconds> timeout) const {
    if (m_timeoutOverride)
        return *m_timeoutOverride;
    return timeout.value_or(kDefaultRequestTimeout);
}

// Not a coroutine itself: the id and the line are finished before it returns, and the waiting is
// left to invokeLine(). Arguments passed by reference further up therefore need to live only until
// the call returns.
template <class T>
QCoro::Task<T> ClashHandlerInterface::invoke(ActionMethod method, Json data,
                                             std::optional<milliseconds> timeout,
                                             std::function<T()> onTimeout) {
    const RequestId id = makeRequestId(method);
    QByteArray line = actionLine(method, data, ResultKind<T>::defaultValue(), id.text());
    return invokeLine<T>(id, std::move(line), timeout, std::move(onTimeout));
}

// `line` must have been built with this same `id`. With another one the engine's reply would find
// no open request, and the wait would end by time-out. The parameters are values because the frame
// outlives the caller's expression.
template <class T>
QCoro::Task<T> ClashHandlerInterface::invokeLine(RequestId id, QByteArray line,
                                                 std::optional<milliseconds> timeout,
                                                 std::function<T()> onTimeout) {
    // The waiter lives in this frame; the table points at it while the
    // request is open and takes it out before resuming this coroutine.
    ReplyWaiter waiter;
    waiter.kind = ResultKind<T>::kind;
    // Opened before the line is sent: a reply that arrives while sending is still under way must
    // already find its request.
    m_open.open(id, effectiveTimeout(timeout), &waiter);
    sendRequestLine(std::move(line));
    AwaitRequestEnd requestEnd{&waiter};
    co_await requestEnd;
    // The coroutine resumes for a reply and for a time-out alike; an empty `reply` is the sign
    // that none came.
    if (!waiter.reply) {
        // The hook runs before the result is handed over, so whatever it records is in place when
        // the awaiting caller goes on.
        if (onTimeout)
            co_return onTimeout();
        co_return ResultKind<T>::fallback();
    }
    co_return ResultKind<T>::take(*waiter.reply);
}

// The templates are defined in this file, so other files can link only to the types instantiated
// here. A further result type needs a ResultKind and an instantiation of both invokeLine() and
// invoke().
template QCoro::Task<QString>
    ClashHandlerInterface::invokeLine<QString>(RequestId, QByteArray, std::optional<milliseconds>,
                                               std::function<QString()>);
template QCoro::Task<std::string> ClashHandlerInterface::invokeLine<std::string>(
    RequestId, QByteArray, std::optional<milliseconds>, std::function<std::string()>);
template QCoro::Task<bool> ClashHandlerInterface::invokeLine<bool>(RequestId, QByteArray,
                                                                   std::optional<milliseconds>,
                                                                   std::function<bool()>);
template QCoro::Task<Json> ClashHandlerInterface::invokeLine<Json>(RequestId, QByteArray,
                                                                   std::optional<milliseconds>,
                                                                   std::function<Json()>);

template QCoro::Task<QString> ClashHandlerInterface::invoke<QString>(ActionMethod, Json,
                                                                     std::optional<milliseconds>,
                                                                     std::function<QString()>);
template QCoro::Task<std::string>
    ClashHandlerInterface::invoke<std::string>(ActionMethod, Json, std::optional<milliseconds>,
                                               std::function<std::string()>);
template QCoro::Task<bool> ClashHandlerInterface::invoke<bool>(ActionMethod, Json,
                                                               std::optional<milliseconds>,
                                                               std::function<bool()>);
template QCoro::Task<Json> ClashHandlerInterface::invoke<Json>(ActionMethod, Json,
                                                               std::optional<milliseconds>,
                                                               std::function<Json()>);

void ClashHandlerInterface::handleResult(const ActionResult &result) {
    // Owns the id's UTF-8 bytes for the length of the call, because handleReply() receives only a
    // view of them.
    const std::string id = result.id ? result.id->toStdString() : std::string();
    handleReply(result.method, result.data,
                result.id ? std::optional<std::string_view>(id) : std::nullopt);
}

void ClashHandlerInterface::handleReply(ActionMethod method, Json data,
                                        std::optional<std::string_view> id) {
    // A reply for an id with no open request (never sent, already answered
    // or timed out) is dropped without a word, except for events.
    bool ok = true;
    // An event goes to the listeners whether or not it has an id. If it has one, the request under
    // that id is completed as well.
    if (method == ActionMethod::message) {
        if (!data.is_string()) {
            ok = false;
        } else {
            // The text is moved out here, so the request below is completed with a plain true
            // instead of the data.
            clashMessage().add(std::move(data.get_ref<std::string &>()));
            if (id)
                ok = m_open.complete(*id, Json(true)) != OpenRequests::Completion::wrongKind;
        }
    } else if (id) {
        // Two checks apply: here the data must fit the method, and complete() can still report the
        // wrong kind for the waiter. A reply that is no event and has no id passes by silently,
        // since nobody can be waiting for it.
        bool kindMatches = true;
        switch (replyDataKind(method)) {
        case ReplyDataKind::text:
            kindMatches = data.is_string();
            break;
        case ReplyDataKind::boolean:
            kindMatches = data.is_boolean();
            break;
        case ReplyDataKind::asReceived:
            break;
        }
        // Data of the wrong kind leaves the request to its time-out; it is
        // only worth a line when someone waits for it.
        if (kindMatches)
            ok = m_open.complete(*id, std::move(data)) != OpenRequests::Completion::wrongKind;
        else
            ok = !m_open.contains(*id);
    }
    // The log line is just the id. Say a method that answers with text receives true: the request
    // stays open until its time-out and its id is logged, but if it is no longer open nothing is
    // logged. "null" appears only for an event that has neither text nor an id.
    if (!ok)
        commonPrint().log(id ? QString::fromUtf8(id->data(), qsizetype(id->size()))
                             : QStringLiteral("null"));
}

// ---- Thin operations -----------------------------------------------------

QCoro::Task<bool> ClashHandlerInterface::init(const QString &homeDir, milliseconds timeout) {
    // The operations from here on mostly return the task of invoke() as it is. One that names no
    // time-out gets the default of effectiveTimeout().
    return invoke<bool>(ActionMethod::initClash, Json(toStd(homeDir)), timeout);
}

QCoro::Task<bool> ClashHandlerInterface::isInit() {
    return invoke<bool>(ActionMethod::getIsInit);
}

// The state is JSON already but is sent as a JSON string, so it is escaped inside the request line
// and not embedded as an object. The other `...Json` parameters are treated the same way.
QCoro::Task<bool> ClashHandlerInterface::setState(const QString &coreStateJson) {
    return invoke<bool>(ActionMethod::setState, Json(toStd(coreStateJson)));
}

// Gives "" when no answer comes, as there is no hook. ClashCore::updateConfig() calls invoke()
// with a hook of its own, because "" means success there.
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

// The hook's text is returned in place of a reply, so it has to be in the form that the caller
// decodes.
QCoro::Task<QString> ClashHandlerInterface::asyncTestDelay(const QString &requestJson,
                                                           milliseconds timeout,
                                                           std::function<QString()> onTimeout) {
    return invoke<QString>(ActionMethod::asyncTestDelay, Json(toStd(requestJson)), timeout,
                           std::move(onTimeout));
}

// Asks for std::string so that the reply's bytes can be moved on to a worker without conversion.
QCoro::Task<std::string> ClashHandlerInterface::getConnections() {
    return invoke<std::string>(ActionMethod::getConnections);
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

// Accepts data of any kind, null included, as startLog() does. Asking for bool here would tie the
// request to a boolean reply.
QCoro::Task<Json> ClashHandlerInterface::resetTraffic() {
    return invoke<Json>(ActionMethod::resetTraffic);
}

QCoro::Task<Json> ClashHandlerInterface::startLog() {
    return invoke<Json>(ActionMethod::startLog);
}

QCoro::Task<bool> ClashHandlerInterface::stopLog() {
    return invoke<bool>(ActionMethod::stopLog);
}

QCoro::Task<std::optional<bool>> ClashHandlerInterface::startListener() {
    // A refusal and a missing answer both read false from invoke(): the
    // time-out hook tells them apart.
    auto answered = std::make_shared<bool>(true);
    // The flag is shared because the hook is copied into the request's frame while this coroutine
    // keeps reading its own pointer.
    std::function<bool()> onTimeout = [answered] {
        *answered = false;
        return false;
    };
    auto starting = invoke<bool>(ActionMethod::startListener, nullptr, std::nullopt, onTimeout);
    const bool started = co_await starting;
    // Read only after the wait, when the hook has run if it was going to. A reply of true gives
    // true, a reply of false gives false, and no reply gives nullopt.
    if (!*answered)
        co_return std::nullopt;
    co_return started;
}

QCoro::Task<bool> ClashHandlerInterface::stopListener() {
    return invoke<bool>(ActionMethod::stopListener);
}

QCoro::Task<bool> ClashHandlerInterface::forceGc() {
    return invoke<bool>(ActionMethod::forceGc);
}

} // namespace tw
