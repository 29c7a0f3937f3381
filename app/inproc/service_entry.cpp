/*
 * Runs the engine-hosting mode from the command line to the event loop. runSecondEntryIfAsked()
 * recognises the mode, prepares the application object and root, and starts run(), which loads the
 * library and builds the request interface, core and VPN plug-in on it. Then either quickStart()
 * starts the engine here, or linkToMainInstance() relays texts between the library and a port
 * found by name. On both paths the library's own calls reach answerLibraryCall(). An empty exit
 * code means the process keeps running; a number ends it.
 */
#include "inproc/service_entry.h"

#include "clash/clash_core.h"
#include "common/error_text.h"
#include "inproc/clash_lib_handler.h"
#include "inproc/clash_lib_interface.h"
#include "inproc/engine_host_root.h"
#include "inproc/message_port.h"
#include "inproc/method_channel.h"
#include "inproc/port_registry.h"
#include "inproc/vpn.h"
#include "log/common_print.h"
#include "log/process_role.h"
#include "log/spawn_logged.h"
#include "models/core.h"
#include "models/core_mobile.h"
#include "models/core_state.h"
#include "models/traffic.h"

#include <QCoreApplication>

#include <cstring>
#include <limits>
#include <optional>

namespace tw {

namespace {

void log(const QString &text) {
    commonPrint().log(text);
}

} // namespace

// The registry and channel are chosen from m_environment because the parameter has been moved from
// by then; that member must therefore be declared before both.
ServiceEntry::ServiceEntry(ServiceEntryEnvironment environment, QObject *parent)
    : QObject(parent)
    , m_environment(std::move(environment))
    , m_registry(m_environment.registry ? *m_environment.registry : portRegistry())
    , m_vpnChannel(m_environment.vpnChannel ? m_environment.vpnChannel
                                            : std::make_shared<NoNativeMethodChannel>(
                                                  QString::fromLatin1(Vpn::kChannelName))) {}

ServiceEntry::~ServiceEntry() {
    // The VPN plug-in and the engine interface refer to the handler: they go first.
    m_vpn.reset();
    m_core.reset();
    // The interface is a child of this object, and QObject deletes children only after the members
    // are gone, the handler among them. Deleting it here keeps its reference valid to the end.
    delete m_libInterface.data();
}

// Gives no value when the process should stay in its event loop. Otherwise it gives 1 for a failed
// start and 0 when there is no main instance to link to.
QCoro::Task<std::optional<int>> ServiceEntry::run(QStringList arguments) {
    setServiceIsolate(true);
    const bool quick = arguments.contains(QLatin1String(kQuickStartArgument));
    const QString libraryPath = m_environment.libraryPath.isEmpty()
                                    ? ClashLibHandler::defaultLibraryPath()
                                    : m_environment.libraryPath;
    try {
        m_handler = std::make_unique<ClashLibHandler>(libraryPath, m_registry);
    } catch (const std::exception &) {
        log(QStringLiteral("engine host: ") + describeError(std::current_exception()));
        co_return 1;
    }
    m_libInterface = new ClashLibInterface(*m_handler, this);
    m_core = std::make_unique<ClashCore>(*m_libInterface);
    m_vpn = std::make_unique<Vpn>(*m_vpnChannel, *m_core);

    try {
        if (m_environment.initState) {
            QCoro::Task<void> init = m_environment.initState();
            co_await init;
        }
        // The hooks and the invoke port are set up before either path runs, so a VPN start or a
        // library call during start-up finds its listener.
        installVpnHooks();
        auto *invokePort = new ReceivePort(m_registry, ReceivePort::Mode::stream, this);
        connect(invokePort, &ReceivePort::received, this, [this](const PortMessage &message) {
            if (const QString *text = portText(message))
                spawnLogged(answerLibraryCall(*text),
                            QStringLiteral("engine host: a library call"));
            else
                log(QStringLiteral("engine host: the engine library sent a port as a call"));
        });
        m_handler->attachInvokePort(invokePort->sendPort());
        if (quick) {
            QCoro::Task<std::optional<int>> started = quickStart();
            // Awaited inside the try block, so an exception from the start is logged below and
            // becomes exit code 1.
            co_return co_await started;
        }
        co_return linkToMainInstance();
    } catch (const std::exception &) {
        log(QStringLiteral("engine host: start-up failed: ") +
            describeError(std::current_exception()));
        co_return 1;
    }
}

void ServiceEntry::installVpnHooks() {
    // The profile name and traffic are read at each call of the provider, not captured now.
    m_vpn->setForegroundParamsProvider([this] {
        const Traffic traffic = m_handler->getTraffic();
        const Json params{{"title", toStd(m_handler->getCurrentProfileName())},
                          {"content", toStd(traffic.toString())}};
        return dumpJson(params);
    });
    auto onStarted = [this](std::int64_t fd) {
        log(QStringLiteral("vpn started fd: %1").arg(fd));
        // The listener receives 64 bits but startTun() takes an int. With a 32-bit int, 4294967299
        // would be cut to 3, which could be an unrelated open descriptor.
        if (fd < std::numeric_limits<int>::min() || fd > std::numeric_limits<int>::max()) {
            log(QStringLiteral("engine host: %1 is not a file descriptor").arg(fd));
            return;
        }
        // A failure is logged and stops here, so it does not travel into the code that notifies
        // the listeners.
        try {
            const std::optional<DateTime> time = m_handler->startTun(static_cast<int>(fd));
            log(QStringLiteral("vpn start tun time: ") +
                (time ? time->toIsoLocal() : QStringLiteral("null")));
        } catch (const std::exception &) {
            log(QStringLiteral("engine host: starting the TUN device failed: ") +
                describeError(std::current_exception()));
        }
    };
    auto onDnsChanged = [this](const QString &dns) {
        try {
            m_handler->updateDns(dns);
        } catch (const std::exception &) {
            log(QStringLiteral("engine host: handing the DNS servers over failed: ") +
                describeError(std::current_exception()));
        }
    };
    m_vpn->addListener(std::make_shared<FunctionVpnListener>(onStarted, onDnsChanged));
}

// The steps build on each other: initGeo() finishes before the library gets the same home folder,
// the VPN options are read only after the engine reported success, and the listener starts once
// the VPN start has been awaited.
QCoro::Task<std::optional<int>> ServiceEntry::quickStart() {
    log(QStringLiteral("quick start"));
    QCoro::Task<void> geo = ClashCore::initGeo(m_environment.assetsDataDir, m_environment.homeDir);
    co_await geo;
    // An unset callback means default-made parameters; calling an empty std::function would throw.
    const UpdateConfigParams params = m_environment.updateConfigParams
                                          ? m_environment.updateConfigParams()
                                          : UpdateConfigParams();
    const CoreState state = m_environment.coreState ? m_environment.coreState() : CoreState();
    QCoro::Task<QString> started = m_handler->quickStart(m_environment.homeDir, params, state);
    const QString answer = co_await started;
    // Any text is an error: an answer such as "bad config" is logged, the VPN is stopped and the
    // exit code is 1.
    if (!answer.isEmpty()) {
        log(QStringLiteral("engine host: the engine did not start: ") + answer);
        QCoro::Task<std::optional<bool>> stopped = m_vpn->stop();
        co_await stopped;
        co_return 1;
    }
    const AndroidVpnOptions options = m_handler->getAndroidVpnOptions();
    QCoro::Task<std::optional<bool>> vpnStarted = m_vpn->start(options);
    co_await vpnStarted;
    m_handler->startListener();
    log(QStringLiteral("engine host: the engine runs"));
    co_return std::nullopt;
}

// Sets up both directions of the link. The main instance gets the address of a call port to post
// its requests to; the answers and the library's events both go back to the main port.
std::optional<int> ServiceEntry::linkToMainInstance() {
    const std::optional<SendPort> mainPort =
        m_registry.lookupPortByName(QString::fromLatin1(kMainInstancePortName));
    // The name is looked up once, without waiting, so the main instance must have registered it
    // before this runs.
    if (!mainPort) {
        log(QStringLiteral("engine host: no main instance is registered as \"%1\"; nothing to do")
                .arg(QLatin1String(kMainInstancePortName)));
        return 0;
    }
    // A plain copy that the lambdas below capture by value, as they are used after this function
    // has returned.
    const SendPort main = *mainPort;
    auto *callPort = new ReceivePort(m_registry, ReceivePort::Mode::stream, this);
    connect(callPort, &ReceivePort::received, this, [this, main](const PortMessage &message) {
        if (const QString *text = portText(message))
            spawnLogged(forwardCall(main, *text), QStringLiteral("engine host: a forwarded call"));
        else
            log(QStringLiteral("engine host: the main instance sent a port as a call"));
    });
    // The address goes out after the handler is connected, so no call can be delivered without a
    // listener.
    main.send(callPort->sendPort());
    auto *messagePort = new ReceivePort(m_registry, ReceivePort::Mode::stream, this);
    connect(messagePort, &ReceivePort::received, this, [main](const PortMessage &message) {
        if (const QString *text = portText(message))
            main.send(*text);
        else
            main.send(std::get<SendPort>(message));
    });
    m_handler->attachMessagePort(messagePort->sendPort());
    return std::nullopt;
}

// Each kind of call is answered through a library function instead of the port it came on: protect
// awaits setProtect() and then passes the call's id to setFdMap(), while process looks up the
// owner and passes it to setProcessMap().
QCoro::Task<void> ServiceEntry::answerLibraryCall(QString text) {
    const QPointer<ServiceEntry> self(this);
    try {
        const InvokeMessage call = fromJson<InvokeMessage>(Json::parse(toStd(text)));
        switch (call.type) {
        case InvokeMessageType::protect: {
            const Fd fd = fromJson<Fd>(call.data);
            QCoro::Task<std::optional<bool>> protect = m_vpn->setProtect(fd.value);
            co_await protect;
            // The entry may have gone during the await, and m_handler with it.
            if (self)
                m_handler->setFdMap(fd.id);
            break;
        }
        case InvokeMessageType::process: {
            const ProcessData data = fromJson<ProcessData>(call.data);
            QCoro::Task<std::optional<QString>> resolve = m_vpn->resolverProcess(data);
            const std::optional<QString> owner = co_await resolve;
            if (self) {
                ProcessMapItem item;
                item.id = data.id;
                // When no owner is found the library still gets an answer: an empty value under
                // the id it asked with.
                item.value = owner.value_or(QString());
                m_handler->setProcessMap(item);
            }
            break;
        }
        }
    } catch (const std::exception &) {
        log(QStringLiteral("engine host: a call of the engine library failed: ") +
            describeError(std::current_exception()));
    }
}

// Several calls can be under way at once, so answers may go back in another order than the calls
// came. A failed call is only logged; nothing is sent to the main port for it.
QCoro::Task<void> ServiceEntry::forwardCall(SendPort mainPort, QString text) {
    try {
        QCoro::Task<QString> invoked = m_handler->invokeAction(text);
        const QString answer = co_await invoked;
        mainPort.send(answer);
    } catch (const std::exception &) {
        log(QStringLiteral("engine host: a call of the main instance failed: ") +
            describeError(std::current_exception()));
    }
}

namespace {

// exitCode and finished refer to the caller's locals and are written after the await, so those
// must stay alive until this coroutine ends.
[[nodiscard]] QCoro::Task<void> runEntry(ServiceEntry &entry, QStringList arguments,
                                         std::optional<int> &exitCode, bool &finished) {
    QCoro::Task<std::optional<int>> running = entry.run(std::move(arguments));
    exitCode = co_await running;
    finished = true;
    if (exitCode)
        QCoreApplication::exit(*exitCode);
}

} // namespace

std::optional<int> runSecondEntryIfAsked(int argc, char **argv,
                                         const EngineHostRootMaker &makeRoot) {
    if (argc < 2 || argv == nullptr || std::strcmp(argv[1], kEngineHostMode) != 0)
        return std::nullopt;
    // Set before the root is made, so code that runs during its construction already sees this
    // role.
    setServiceIsolate(true);
    std::unique_ptr<QCoreApplication> app;
    // An application object that exists already is reused, because Qt allows only one per process.
    if (QCoreApplication::instance() == nullptr)
        app = std::make_unique<QCoreApplication>(argc, argv);
    // This mode runs instead of the app, before its composition root.
    std::unique_ptr<EngineHostRoot> root = makeRoot ? makeRoot() : nullptr;
    // Covers both an empty maker and one that returned null.
    if (!root)
        root = std::make_unique<EngineHostRoot>();
    QStringList arguments;
    // Index 0 is the program and index 1 the mode name, so the entry's own arguments start at 2.
    for (int i = 2; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    // Declared after the application and the root, so it is destroyed before them.
    ServiceEntry entry(root->environment());
    std::optional<int> exitCode;
    bool finished = false;
    // The coroutine runs at once up to its first real suspension. If the library cannot be loaded,
    // for instance, exitCode is already 1 and finished is true when this call returns.
    QCoro::Task<void> running = runEntry(entry, arguments, exitCode, finished);
    // The entry may end before the event loop runs (exit() would then be lost).
    if (finished && exitCode)
        return *exitCode;
    return QCoreApplication::exec();
}

} // namespace tw
