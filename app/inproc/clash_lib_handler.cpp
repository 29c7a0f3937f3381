/*
 * Loads the engine library and offers its functions with app types instead of raw texts and port
 * numbers. The constructor loads the library and hands it the registry's function table before any
 * port id is passed. quickStart and invokeAction answer later: each opens a one-shot port, records
 * a waiting entry under its id and awaits the posted text. The other calls go straight through the
 * bindings, and those with a structured result parse the returned text at once.
 */
#include "inproc/clash_lib_handler.h"

#include "common/completer.h"
#include "inproc/port_registry.h"
#include "models/core.h"
#include "models/core_mobile.h"
#include "models/core_state.h"
#include "models/json_error.h"
#include "models/traffic.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace tw {

namespace {

// Turns a parser failure into a JsonReadError that names the library function. An empty text is
// not JSON either, so a caller for which empty has a meaning must test for it first.
Json parseAnswer(const QString &text, const char *function) {
    try {
        return Json::parse(toStd(text));
    } catch (const Json::parse_error &) {
        throw JsonReadError(JsonReadError::Kind::BadFormat,
                            std::string(function) + ": the answer is not JSON");
    }
}

} // namespace

// Shared by m_waiting and the coroutine that awaits it, so the completer survives the removal of
// its table entry.
struct ClashLibHandler::Waiting {
    Completer<QString> answer;
};

QString ClashLibHandler::defaultLibraryPath() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libclash.so"));
}

ClashLibHandler::ClashLibHandler(const QString &libraryPath, PortRegistry &registry,
                                 QObject *parent)
    : QObject(parent)
    , m_registry(registry)
    , m_lib(std::make_unique<QLibrary>(libraryPath)) {
    // QLibrary tries other name variants after the path itself and reports
    // the last of them; a missing file is named as the path that was asked for.
    if (!QFileInfo(libraryPath).isFile())
        throw EngineLibraryError(
            QStringLiteral("Cannot load the engine library %1: there is no such file")
                .arg(libraryPath)
                .toStdString());
    if (!m_lib->load())
        throw EngineLibraryError(QStringLiteral("Cannot load the engine library %1: %2")
                                     .arg(libraryPath, m_lib->errorString())
                                     .toStdString());
    m_ffi = std::make_unique<ClashFFI>(*m_lib);
    // Binding happens here for the first time, so a library without this function already fails
    // the constructor with EngineLibraryError.
    m_ffi->initNativeApiBridge(m_registry.nativeApi());
}

ClashLibHandler::~ClashLibHandler() {
    // The library stays mapped: its own threads may still run and post (to
    // ports that are closed by then). Waiting callers learn that no answer comes.
    const auto waiting = std::exchange(m_waiting, {});
    for (const auto &entry : waiting)
        entry->answer.completeError(std::make_exception_ptr(EngineLibraryError(
            "The engine library's handler was closed before the library answered")));
}

QString ClashLibHandler::libraryPath() const {
    return m_lib->fileName();
}

// Runs call with the id of a fresh port and finishes with the text posted there. As this is a
// coroutine, an exception from call, such as a missing library function, reaches the caller when
// the task is awaited.
template <class Call> QCoro::Task<QString> ClashLibHandler::askWithReplyPort(Call call) {
    auto *port = new ReceivePort(m_registry, ReceivePort::Mode::oneShot, this);
    const PortId id = port->id();
    auto waiting = std::make_shared<Waiting>();
    // The entry and the connection must both exist before call runs, since the library may answer
    // as soon as it knows the id.
    m_waiting.insert(id, waiting);
    connect(port, &ReceivePort::received, this, [this, id, port](const PortMessage &message) {
        // The port is still emitting this signal, so its deletion has to wait for the event loop.
        port->deleteLater();
        // Taking the entry out ensures that it is completed once; an empty result means that it
        // was already removed.
        const auto entry = m_waiting.take(id);
        if (!entry)
            return;
        if (const QString *text = portText(message))
            entry->answer.complete(*text);
        else
            entry->answer.completeError(std::make_exception_ptr(
                EngineLibraryError("The engine library answered with a port, not a text")));
    });
    try {
        call(id);
    } catch (...) {
        // No answer is expected after a failed call, so the entry and the port are both undone
        // here. Direct deletion works because the port is not emitting now.
        m_waiting.remove(id);
        delete port;
        throw;
    }
    QCoro::Task<QString> answer = waiting->answer.future();
    co_return co_await answer;
}

QCoro::Task<QString> ClashLibHandler::quickStart(const QString &homeDir,
                                                 const UpdateConfigParams &params,
                                                 const CoreState &state) {
    // Both objects become text before the task is returned, so the caller's references need not
    // outlive this call.
    const QString paramsJson = jsonText(params);
    const QString stateJson = jsonText(state);
    return askWithReplyPort([this, homeDir, paramsJson, stateJson](PortId port) {
        m_ffi->quickStart(homeDir, paramsJson, stateJson, port);
    });
}

QCoro::Task<QString> ClashLibHandler::invokeAction(const QString &actionJson) {
    return askWithReplyPort(
        [this, actionJson](PortId port) { m_ffi->invokeAction(actionJson, port); });
}

void ClashLibHandler::attachMessagePort(const SendPort &port) {
    m_ffi->attachMessagePort(port.id());
}

void ClashLibHandler::attachInvokePort(const SendPort &port) {
    m_ffi->attachInvokePort(port.id());
}

// The exported function returns nothing, so true means only that the call was made; a missing
// function throws instead.
bool ClashLibHandler::startListener() {
    m_ffi->startListener();
    return true;
}

AndroidVpnOptions ClashLibHandler::getAndroidVpnOptions() {
    return fromJson<AndroidVpnOptions>(
        parseAnswer(m_ffi->getAndroidVpnOptions(), "getAndroidVpnOptions"));
}

void ClashLibHandler::setProcessMap(const ProcessMapItem &item) {
    m_ffi->setProcessMap(jsonText(item));
}

void ClashLibHandler::setFdMap(const QString &text) {
    m_ffi->setFdMap(text);
}

void ClashLibHandler::updateDns(const QString &text) {
    m_ffi->updateDns(text);
}

// An empty answer gives no start time, and "1500" gives 1.5 seconds after the epoch. Present-day
// values exceed 32 bits, hence the 64-bit parse; a text such as "12.5" throws.
std::optional<DateTime> ClashLibHandler::startTun(int fd) {
    const QString answer = m_ffi->startTUN(fd);
    if (answer.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 millis = answer.toLongLong(&ok);
    if (!ok)
        throw JsonReadError(JsonReadError::Kind::BadFormat,
                            "startTUN: the answer is not a number of milliseconds");
    return DateTime::fromMillisSinceEpoch(millis);
}

QString ClashLibHandler::getCurrentProfileName() {
    return m_ffi->getCurrentProfileName();
}

Traffic ClashLibHandler::getTraffic() {
    const QString answer = m_ffi->getTraffic();
    // Tested before parsing, because parseAnswer would throw on an empty text; here it counts as
    // zero traffic.
    if (answer.isEmpty())
        return Traffic(0, 0);
    return Traffic::fromMap(parseAnswer(answer, "getTraffic"));
}

} // namespace tw
