/*
 * Calls the engine library's exported C functions through pointers found by name at run time.
 * Methods that pass texts make local UTF-8 copies for the length of the call, and methods that get
 * a text back go through takeText, which calls, copies and frees. Both rest on bind, which keeps
 * the pointers already found in a table shared by the whole object and guarded by its mutex.
 */
#include "inproc/clash_ffi.h"

#include "inproc/library_text.h"
#include "inproc/native_api.h"

#include <QLibrary>

#include <cstdint>

namespace tw {

namespace {

// The exported functions' C signatures.
using FreeCStringFn = void (*)(char *);
using InitNativeApiBridgeFn = void (*)(void *);
using QuickStartFn = void (*)(const char *, const char *, const char *, std::int64_t);
using PortFn = void (*)(std::int64_t);
using TextAndPortFn = void (*)(const char *, std::int64_t);
using NoArgumentFn = void (*)();
using TextArgumentFn = void (*)(const char *);
using ReturnsTextFn = char *(*)();
using StartTunFn = char *(*)(std::int32_t);

} // namespace

ClashFFI::ClashFFI(QLibrary &library)
    : m_library(library) {}

// Resolves a name in the library only when the table has no entry for it. The table is keyed by
// name alone and the cast is unchecked, so Fn must match the exported signature exactly. The lock
// ends with the return, so it is not held while the library function itself runs.
template <class Fn> Fn ClashFFI::bind(const char *name) {
    QMutexLocker lock(&m_mutex);
    const QByteArray key(name);
    auto found = m_bound.constFind(key);
    if (found == m_bound.constEnd()) {
        const QFunctionPointer resolved = m_library.resolve(name);
        // Throwing before the insert keeps null pointers out of the table, so a later call looks
        // the name up again.
        if (resolved == nullptr)
            throw EngineLibraryError(QStringLiteral("The engine library %1 has no function \"%2\"")
                                         .arg(m_library.fileName(), QString::fromLatin1(name))
                                         .toStdString());
        found = m_bound.insert(key, resolved);
    }
    return reinterpret_cast<Fn>(*found);
}

bool ClashFFI::isBound(const QByteArray &name) const {
    QMutexLocker lock(&m_mutex);
    return m_bound.contains(name);
}

void ClashFFI::callWithText(const char *name, const QString &text) {
    const auto fn = bind<TextArgumentFn>(name);
    // A named variable keeps the bytes alive until fn returns; a pointer taken from a temporary in
    // its own statement would dangle.
    const QByteArray utf8 = text.toUtf8();
    fn(utf8.constData());
}

// Here name only labels the text for decoding, and call does the work. The first getTraffic() thus
// binds two names, "getTraffic" in the caller and "freeCString" here; the second call finds both
// in the table.
template <class Call> QString ClashFFI::takeText(const char *name, Call call) {
    // Bound first: a returned text must never be left without a way to free it.
    const auto freeText = bind<FreeCStringFn>("freeCString");
    char *text = call();
    if (text == nullptr)
        return {};
    const QString copy = decodeLibraryText(
        text, QStringLiteral("the answer of \"%1\"").arg(QString::fromLatin1(name)));
    freeText(text);
    return copy;
}

void ClashFFI::initNativeApiBridge(const TwNativeApi *api) {
    // The library keeps the pointer; the table lives as long as its registry.
    bind<InitNativeApiBridgeFn>("initNativeApiBridge")(const_cast<TwNativeApi *>(api));
}

void ClashFFI::quickStart(const QString &homeDir, const QString &paramsJson,
                          const QString &stateJson, PortId replyPort) {
    const auto fn = bind<QuickStartFn>("quickStart");
    const QByteArray home = homeDir.toUtf8();
    const QByteArray params = paramsJson.toUtf8();
    const QByteArray state = stateJson.toUtf8();
    fn(home.constData(), params.constData(), state.constData(), replyPort);
}

void ClashFFI::attachMessagePort(PortId port) {
    bind<PortFn>("attachMessagePort")(port);
}

void ClashFFI::invokeAction(const QString &actionJson, PortId replyPort) {
    const auto fn = bind<TextAndPortFn>("invokeAction");
    const QByteArray action = actionJson.toUtf8();
    fn(action.constData(), replyPort);
}

void ClashFFI::attachInvokePort(PortId port) {
    bind<PortFn>("attachInvokePort")(port);
}

void ClashFFI::startListener() {
    bind<NoArgumentFn>("startListener")();
}

QString ClashFFI::getAndroidVpnOptions() {
    const auto fn = bind<ReturnsTextFn>("getAndroidVpnOptions");
    return takeText("getAndroidVpnOptions", fn);
}

void ClashFFI::setProcessMap(const QString &itemJson) {
    callWithText("setProcessMap", itemJson);
}

void ClashFFI::setFdMap(const QString &text) {
    callWithText("setFdMap", text);
}

void ClashFFI::updateDns(const QString &text) {
    callWithText("updateDns", text);
}

QString ClashFFI::startTUN(int fd) {
    const auto fn = bind<StartTunFn>("startTUN");
    // takeText invokes call without arguments, so the lambda carries the descriptor along.
    return takeText("startTUN", [fn, fd] { return fn(static_cast<std::int32_t>(fd)); });
}

QString ClashFFI::getCurrentProfileName() {
    const auto fn = bind<ReturnsTextFn>("getCurrentProfileName");
    return takeText("getCurrentProfileName", fn);
}

QString ClashFFI::getTraffic() {
    const auto fn = bind<ReturnsTextFn>("getTraffic");
    return takeText("getTraffic", fn);
}

} // namespace tw
