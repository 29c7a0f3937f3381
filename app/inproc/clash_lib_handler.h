#pragma once

// The app's side of the in-process engine library: loads the library when it
// is made (never earlier), hands it this process's port table, and turns each
// exported function into an operation with the app's own types. Only the
// engine-hosting second instance makes one; the desktop app never does.
//
// Errors: construction fails with EngineLibraryError when the library cannot
// be loaded or lacks "initNativeApiBridge"; any call fails with it when its
// function is missing; decoding errors of the answers (JsonReadError) reach
// the caller.

#include "common/date_time.h"
#include "inproc/clash_ffi.h"
#include "inproc/message_port.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QLibrary;

namespace tw {

class PortRegistry;
class Traffic;
struct AndroidVpnOptions;
struct CoreState;
struct ProcessMapItem;
struct UpdateConfigParams;

class ClashLibHandler : public QObject {
    Q_OBJECT
public:
    // "libclash.so" in the executable's folder.
    static QString defaultLibraryPath();

    ClashLibHandler(const QString &libraryPath, PortRegistry &registry, QObject *parent = nullptr);
    ~ClashLibHandler() override;

    QString libraryPath() const;
    ClashFFI &clashFFI() { return *m_ffi; }

    // The library's first answer on a one-shot port: "" when the engine
    // started, else its error text. Fails with EngineLibraryError when the
    // handler goes before the answer came.
    [[nodiscard]] QCoro::Task<QString>
    quickStart(const QString &homeDir, const UpdateConfigParams &params, const CoreState &state);
    // The reply (an ActionResult as JSON text) to one Action given as JSON text.
    [[nodiscard]] QCoro::Task<QString> invokeAction(const QString &actionJson);

    // Where the library posts its events (AppMessage texts).
    void attachMessagePort(const SendPort &port);
    // Where the library posts its calls to the app (InvokeMessage texts).
    void attachInvokePort(const SendPort &port);
    bool startListener();
    AndroidVpnOptions getAndroidVpnOptions();
    void setProcessMap(const ProcessMapItem &item);
    void setFdMap(const QString &text);
    void updateDns(const QString &text);
    // When the TUN device started (an empty answer: none); fails with
    // JsonReadError when the answer is not a number of milliseconds.
    std::optional<DateTime> startTun(int fd);
    QString getCurrentProfileName();
    // An empty answer gives both rates 0.
    Traffic getTraffic();

private:
    // Opens a one-shot port, lets `call` hand it to the library and gives the
    // first text that arrives on it.
    template <class Call> [[nodiscard]] QCoro::Task<QString> askWithReplyPort(Call call);

    PortRegistry &m_registry;
    std::unique_ptr<QLibrary> m_lib;
    std::unique_ptr<ClashFFI> m_ffi;
    struct Waiting;
    QHash<PortId, std::shared_ptr<Waiting>> m_waiting;
};

} // namespace tw
