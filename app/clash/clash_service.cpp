#include "clash/clash_service.h"

#include "common/process_wide.h"

#include "clash/helper_service_client.h"
#include "clash/line_splitter.h"
#include "common/completer.h"
#include "models/core.h"
#include "system/common_print.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

namespace tw {

namespace {

QString errorText(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace

ClashService::ClashService(Options options, QObject *parent)
    : ClashHandlerInterface(parent)
    , m_enginePath(options.enginePath.isEmpty() ? defaultEnginePath() : options.enginePath)
    , m_helper(std::move(options.helper))
    , m_verifier(options.verifier ? std::move(options.verifier)
                                  : std::make_shared<ProcessTableVerifier>())
    , m_listenPort(options.listenPort)
    , m_slot(std::make_shared<Slot>()) {
    initServer();
    reStart();
}

ClashService::~ClashService() {
    // Engines still running (or still being killed) go with the link.
    const auto processes = findChildren<QProcess *>();
    for (QProcess *process : processes) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(2000);
        }
    }
}

QString ClashService::defaultEnginePath() {
    const QString fromEnvironment = qEnvironmentVariable("TIDEWELL_ENGINE_PATH");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("TidewellCore.exe");
#else
    const QString name = QStringLiteral("TidewellCore");
#endif
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

void ClashService::initServer() {
    m_server = new QTcpServer(this);
    if (!m_server->listen(QHostAddress::LocalHost, m_listenPort)) {
        m_listenError =
            QStringLiteral("Cannot listen on 127.0.0.1 for the engine: ") + m_server->errorString();
        commonPrint().log(m_listenError);
        return;
    }
    connect(m_server, &QTcpServer::newConnection, this, &ClashService::onNewConnection);
    connect(m_server, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError) {
        const QString text = m_server->errorString();
        commonPrint().log(QStringLiteral("engine link: ") + text);
        emit linkError(text);
    });
}

QCoro::Task<bool> ClashService::preload() {
    if (!m_listenError.isEmpty())
        throw EngineLinkError(m_listenError.toStdString());
    co_return true;
}

quint16 ClashService::port() const {
    return m_server ? m_server->serverPort() : 0;
}

bool ClashService::isListening() const {
    return m_server && m_server->isListening();
}

bool ClashService::isConnected() const {
    return m_slot->fulfilled && m_slot->socket;
}

std::optional<qint64> ClashService::engineProcessId() const {
    if (m_engineProcess && m_engineProcess->processId() > 0)
        return m_engineProcess->processId();
    return std::nullopt;
}

ExpectedEngine ClashService::expectedEngine() const {
    switch (m_expect) {
    case Expect::child:
        return ExpectedEngine{engineProcessId(), {}};
    case Expect::helperEngine:
        return ExpectedEngine{std::nullopt, m_enginePath};
    case Expect::nothing:
        break;
    }
    return {};
}

// ---- Connections -----------------------------------------------------------

void ClashService::onNewConnection() {
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        const ExpectedEngine expected = expectedEngine();
        const bool launched = expected.processId || !expected.executablePath.isEmpty();
        if (!launched || !m_verifier->isEngine(*socket, expected)) {
            commonPrint().log(QStringLiteral("engine link: refused a connection from port %1: "
                                             "it is not the engine this app started")
                                  .arg(socket->peerPort()));
            socket->abort();
            socket->deleteLater();
            emit connectionRefused();
            continue;
        }
        destroySocket();
        m_splitters.insert(socket, std::make_shared<LineSplitter>());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::errorOccurred, this,
                [this, socket] { onSocketError(socket); });
        connect(socket, &QObject::destroyed, this, [this, socket] { m_splitters.remove(socket); });
        connect(socket, &QTcpSocket::disconnected, this,
                [this, socket] { onDisconnected(socket); });
        m_slot->socket = socket;
        m_slot->fulfilled = true;
        const QList<QByteArray> queued = std::exchange(m_slot->queued, {});
        for (const QByteArray &line : queued)
            write(socket, line);
        emit engineConnected();
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void ClashService::onReadyRead(QTcpSocket *socket) {
    const auto splitter = m_splitters.value(socket);
    if (!splitter)
        return;
    const QList<QByteArray> lines = splitter->feed(socket->readAll());
    for (const QByteArray &line : lines)
        handleLine(line);
}

void ClashService::onDisconnected(QTcpSocket *socket) {
    QPointer<ClashService> self(this);
    QPointer<QTcpSocket> guard(socket);
    // The engine's last reply may end without its line feed.
    onReadyRead(socket);
    if (!self || !guard)
        return;
    if (const auto splitter = m_splitters.value(socket)) {
        for (const QByteArray &line : splitter->finish()) {
            handleLine(line);
            if (!self)
                return;
        }
    }
    // A connection left behind by a restart goes once its engine is gone;
    // the current one stays until it is replaced or dropped.
    if (guard && m_slot->socket != socket)
        socket->deleteLater();
}

void ClashService::onSocketError(QTcpSocket *socket) {
    // The engine closing its end is no error: requests time out until the
    // next start.
    if (socket->error() == QAbstractSocket::RemoteHostClosedError)
        return;
    const QString text = socket->errorString();
    commonPrint().log(QStringLiteral("engine link: ") + text);
    // A connection that was already replaced or dropped restarts nothing.
    if (m_slot->fulfilled && m_slot->socket == socket)
        emit linkError(text);
}

void ClashService::handleLine(const QByteArray &line) {
    const QString text = QString::fromUtf8(line).trimmed();
    try {
        const Json json = Json::parse(toStd(text));
        handleResult(fromJson<ActionResult>(json));
    } catch (const std::exception &e) {
        commonPrint().log(QStringLiteral("engine link: skipped a reply line: ") +
                          QString::fromUtf8(e.what()));
    }
}

void ClashService::destroySocket() {
    if (!m_slot->fulfilled)
        return;
    if (QTcpSocket *socket = m_slot->socket) {
        m_splitters.remove(socket);
        socket->disconnect(this);
        socket->close();
        socket->deleteLater();
    }
    m_slot = std::make_shared<Slot>();
}

void ClashService::replaceSlot() {
    auto fresh = std::make_shared<Slot>();
    // Requests still waiting for an engine go to the next one.
    if (!m_slot->fulfilled)
        fresh->queued = std::move(m_slot->queued);
    m_slot = std::move(fresh);
}

void ClashService::sendMessage(const QString &text) {
    QByteArray line = text.toUtf8();
    line.append('\n');
    if (m_slot->fulfilled)
        write(m_slot->socket, line);
    else
        m_slot->queued.append(line);
}

void ClashService::write(QTcpSocket *socket, const QByteArray &line) {
    if (socket && socket->state() == QAbstractSocket::ConnectedState)
        socket->write(line);
}

// ---- Engine life cycle -----------------------------------------------------

QCoro::Task<void> ClashService::reStart() {
    if (m_starting)
        co_return;
    m_starting = true;
    replaceSlot();
    m_expect = Expect::nothing;
    QPointer<ClashService> self(this);
    // Whatever way the start ends, a later one must be possible.
    struct ClearStarting {
        QPointer<ClashService> service;
        ~ClearStarting() {
            if (service)
                service->m_starting = false;
        }
    } clearStarting{self};

    if (m_engineProcess) {
        co_await shutdown();
        if (!self)
            co_return;
    }
    if (!m_listenError.isEmpty()) {
        commonPrint().log(QStringLiteral("engine not started: ") + m_listenError);
        co_return;
    }
    const QString arg = QString::number(m_server->serverPort());

    if (m_helper) {
        bool running = false;
        try {
            running = co_await m_helper->ping();
        } catch (...) {
            commonPrint().log(QStringLiteral("helper service check failed: ") +
                              errorText(std::current_exception()));
        }
        if (!self)
            co_return;
        if (running) {
            // The engine may connect before the service has answered.
            m_expect = Expect::helperEngine;
            bool started = false;
            try {
                started = co_await m_helper->start(m_enginePath, arg);
            } catch (...) {
                commonPrint().log(QStringLiteral("helper service start failed: ") +
                                  errorText(std::current_exception()));
            }
            if (!self)
                co_return;
            if (started)
                co_return;
            m_expect = Expect::nothing;
        }
    }
    co_await startDirectly(arg);
}

QCoro::Task<void> ClashService::startDirectly(QString arg) {
    auto *process = new QProcess(this);
    process->setProgram(m_enginePath);
    process->setArguments({arg});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(process, &QProcess::finished, this, [process](int code, QProcess::ExitStatus status) {
        if (status == QProcess::NormalExit)
            commonPrint().log(QStringLiteral("engine exited with code %1").arg(code));
        process->deleteLater();
    });
    m_engineProcess = process;
    m_expect = Expect::child;
    // Qt reports the outcome of a start either way: started, or FailedToStart.
    Completer<bool> outcome;
    connect(process, &QProcess::started, this, [outcome]() mutable { outcome.complete(true); });
    connect(process, &QProcess::errorOccurred, this,
            [outcome](QProcess::ProcessError error) mutable {
                if (error == QProcess::FailedToStart)
                    outcome.complete(false);
            });
    // Killed or gone before it started: the start is over all the same.
    connect(process, &QProcess::finished, this, [outcome]() mutable { outcome.complete(false); });
    connect(process, &QObject::destroyed, this, [outcome]() mutable { outcome.complete(false); });
    process->start();
    if (process->state() == QProcess::Running)
        outcome.complete(true);
    else if (process->state() == QProcess::NotRunning)
        outcome.complete(false);
    QPointer<QProcess> guard(process);
    QPointer<ClashService> self(this);
    const bool started = co_await outcome.future();
    if (!self || !guard)
        co_return;
    // Stopped on purpose before it had started: nothing to report.
    if (started || m_engineProcess != process)
        co_return;
    const QString text =
        QStringLiteral("Cannot start the engine %1: %2").arg(m_enginePath, process->errorString());
    commonPrint().log(text);
    m_engineProcess = nullptr;
    m_expect = Expect::nothing;
    process->deleteLater();
    // Queued: the first start runs inside the constructor, before anyone
    // could connect.
    QMetaObject::invokeMethod(
        this, [this, text] { emit engineStartFailed(text); }, Qt::QueuedConnection);
}

void ClashService::killProcess(QProcess *process) {
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
        return;
    }
    process->kill();
}

QCoro::Task<bool> ClashService::shutdown() {
    QPointer<ClashService> self(this);
    if (m_helper) {
        try {
            co_await m_helper->stop();
        } catch (...) {
        }
        if (!self)
            co_return true;
    }
    destroySocket();
    if (QProcess *process = m_engineProcess) {
        m_engineProcess = nullptr;
        killProcess(process);
    }
    co_return true;
}

QCoro::Task<bool> ClashService::destroy() {
    if (m_server)
        m_server->close();
    co_return true;
}

// ---- The one instance ------------------------------------------------------

ClashService &clashService() {
    return ProcessWide<ClashService>::get();
}

ClashService *clashServiceIfMade() {
    return ProcessWide<ClashService>::find();
}

} // namespace tw
