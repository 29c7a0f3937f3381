#pragma once

// The bindings of the in-process engine library: one method per exported
// function. Each function is looked up by its exported name when it is first
// called and kept; a missing one fails that call (EngineLibraryError naming
// it), the other calls keep working.
//
// Texts cross as zero-terminated UTF-8. The app's texts live only for the
// call; a text the library returns is copied and handed back to the library
// with "freeCString" (a null pointer counts as an empty text).

#include "inproc/message_port.h"

#include <QByteArray>
#include <QFunctionPointer>
#include <QHash>
#include <QMutex>
#include <QString>

#include <stdexcept>

class QLibrary;

struct TwNativeApi;

namespace tw {

// The engine library could not be loaded, or lacks a function.
class EngineLibraryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ClashFFI {
public:
    // `library` is loaded and outlives the bindings.
    explicit ClashFFI(QLibrary &library);

    void initNativeApiBridge(const TwNativeApi *api);
    void quickStart(const QString &homeDir, const QString &paramsJson, const QString &stateJson,
                    PortId replyPort);
    void attachMessagePort(PortId port);
    void invokeAction(const QString &actionJson, PortId replyPort);
    void attachInvokePort(PortId port);
    void startListener();
    QString getAndroidVpnOptions();
    void setProcessMap(const QString &itemJson);
    void setFdMap(const QString &text);
    void updateDns(const QString &text);
    QString startTUN(int fd);
    QString getCurrentProfileName();
    QString getTraffic();

    // Whether the function was looked up already (for tests).
    bool isBound(const QByteArray &name) const;

private:
    template <class Fn> Fn bind(const char *name);
    void callWithText(const char *name, const QString &text);
    // Calls a function that returns a text, copies the text and frees it.
    template <class Call> QString takeText(const char *name, Call call);

    QLibrary &m_library;
    mutable QMutex m_mutex;
    QHash<QByteArray, QFunctionPointer> m_bound;
};

} // namespace tw
