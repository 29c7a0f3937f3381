#pragma once

// The second entry point: a command-line mode of the app's executable,
// "Tidewell --engine-host [quick]", that hosts the in-process engine library
// in a second instance of the app. Nothing starts it by default, and the
// Windows app never does.
//
// With "quick" it starts the engine from the stored configuration and keeps
// it running (or ends when the engine refuses to start). Without it, it links
// the library to the main instance's port registered under
// "TidewellMainIsolate"; no part of the desktop app registers that name, so
// there it ends at once.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace tw {

class ClashCore;
class EngineHostRoot;
class ClashLibHandler;
class ClashLibInterface;
class MethodChannel;
class PortRegistry;
class ReceivePort;
class SendPort;
class Vpn;
struct CoreState;
struct UpdateConfigParams;

inline constexpr char kEngineHostMode[] = "--engine-host";
inline constexpr char kQuickStartArgument[] = "quick";
inline constexpr char kMainInstancePortName[] = "TidewellMainIsolate";

// What the engine-hosting instance takes from the rest of the app.
struct ServiceEntryEnvironment {
    // The engine library; empty: ClashLibHandler::defaultLibraryPath().
    QString libraryPath;
    // The engine's home folder (AppPath::homeDirPath).
    QString homeDir;
    // Where the geo-data files ship (copied into homeDir when missing).
    QString assetsDataDir;
    // Loads the stored configuration and the rest of the global state.
    std::function<QCoro::Task<void>()> initState;
    // The engine's parameters from that state (not a patch) and its core state.
    std::function<UpdateConfigParams()> updateConfigParams;
    std::function<CoreState()> coreState;
    // The "vpn" channel; none: a channel without a native side.
    std::shared_ptr<MethodChannel> vpnChannel;
    // Where ports are registered; none: portRegistry().
    PortRegistry *registry = nullptr;
};

class ServiceEntry : public QObject {
    Q_OBJECT
public:
    explicit ServiceEntry(ServiceEntryEnvironment environment, QObject *parent = nullptr);
    ~ServiceEntry() override;

    // Runs the entry's steps with the mode's arguments. Gives the process's
    // exit code when it should end, or none while it hosts the engine (the
    // process then runs until it is ended from outside). A failing step is
    // logged and ends the entry with code 1.
    [[nodiscard]] QCoro::Task<std::optional<int>> run(QStringList arguments);

    // Made by run(); none before (or when the library could not be loaded).
    ClashLibHandler *handler() const { return m_handler.get(); }
    Vpn *vpn() const { return m_vpn.get(); }

private:
    [[nodiscard]] QCoro::Task<std::optional<int>> quickStart();
    std::optional<int> linkToMainInstance();
    void installVpnHooks();
    [[nodiscard]] QCoro::Task<void> answerLibraryCall(QString text);
    [[nodiscard]] QCoro::Task<void> forwardCall(SendPort mainPort, QString text);

    ServiceEntryEnvironment m_environment;
    PortRegistry &m_registry;
    std::shared_ptr<MethodChannel> m_vpnChannel;
    std::unique_ptr<ClashLibHandler> m_handler;
    QPointer<ClashLibInterface> m_libInterface;
    std::unique_ptr<ClashCore> m_core;
    std::unique_ptr<Vpn> m_vpn;
};

// The first thing the app's main calls. When the command line asks for the
// engine-hosting mode (its first argument is kEngineHostMode), it marks the
// process as that instance, makes the Qt application object when there is
// none, then the mode's root with `makeRoot()`, runs the entry with the root's
// environment and gives the exit code; the entry, the root and the
// application object go in that order. Otherwise it gives none at once and
// has touched nothing: no library is loaded and `makeRoot` is not called.
using EngineHostRootMaker = std::function<std::unique_ptr<EngineHostRoot>()>;
std::optional<int> runSecondEntryIfAsked(int argc, char **argv,
                                         const EngineHostRootMaker &makeRoot);

} // namespace tw
