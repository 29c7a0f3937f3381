#include "clash/clash_service.h"

#include "base/process_wide.h"
#include "clash/action_wire.h"
#include "clash/helper_service_client.h"
#include "clash/sliced_line_reader.h"
#include "common/completer.h"
#include "common/error_text.h"
#include "log/common_print.h"
#include "log/spawn_logged.h"
#include "models/core.h"

#include <QCoreApplication>
#include <QDir>
#include <QFutureWatcher>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace tw {

// One connection's reading: its lines, and where its slices stand.
struct ClashService::Reader {
    explicit Reader(qsizetype maxLineBytes)
        : lines(maxLineBytes) {}
    SlicedLineReader lines;
    bool open = true;         // false once the link let go of the connection
    bool sliceQueued = false; // a slice waits for the next turn
    bool ended = false;       // the engine closed its end
    bool reading = false;     // a slice is under way
};

ClashService::ClashService(Options options, QObject *parent)
    : ClashHandlerInterface(options.deadlineTimer ? options.deadlineTimer() : nullptr, parent)
    , m_enginePath(options.enginePath.isEmpty() ? defaultEnginePath() : options.enginePath)
    , m_helper(std::move(options.helper))
    , m_verifier(options.verifier ? std::move(options.verifier)
                                  : std::make_shared<ProcessTableVerifier>())
    , m_listenPort(options.listenPort)
    , m_maxLineBytes(options.maxLineBytes)
    , m_offThreadLineBytes(options.offThreadLineBytes)
    , m_readSlice(options.readSlice)
    , m_slot(std::make_shared<Slot>())
    , m_lineMemoryTimer(new QTimer(this)) {
    m_lineMemoryTimer->setSingleShot(true);
    m_lineMemoryTimer->setInterval(kLineMemoryKept);
    connect(m_lineMemoryTimer, &QTimer::timeout, this, [this] {
        m_lineMemory = QByteArray();
        for (const auto &reader : std::as_const(m_readers))
            reader->lines.splitter().releaseUnused();
    });
}

ClashService::~ClashService() {
    // A child that is still running is killed and left to end on its own:
    // waiting for it here would hold the UI thread. It is deleted once it has
    // ended, or with the application at the latest.
    const auto processes = findChildren<QProcess *>();
    for (QProcess *process : processes) {
        if (process->state() == QProcess::NotRunning)
            continue;
        process->setParent(QCoreApplication::instance());
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        process->kill();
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

bool ClashService::ensureListening() {
    if (m_server)
        return m_listenError.isEmpty();
    m_server = new QTcpServer(this);
    if (!m_server->listen(QHostAddress::LocalHost, m_listenPort)) {
        m_listenError =
            QStringLiteral("Cannot listen on 127.0.0.1 for the engine: ") + m_server->errorString();
        commonPrint().log(m_listenError);
        return false;
    }
    connect(m_server, &QTcpServer::newConnection, this, &ClashService::onNewConnection);
    connect(m_server, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError) {
        const QString text = m_server->errorString();
        commonPrint().log(QStringLiteral("engine link: ") + text);
        emit linkError(text);
    });
    return true;
}

QCoro::Task<bool> ClashService::preload() {
    if (!ensureListening())
        throw EngineLinkError(m_listenError.toStdString());
    if (!std::exchange(m_preloaded, true))
        spawnLogged(reStart(), QStringLiteral("the engine start"));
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
    return m_expected;
}

void ClashService::expect(ExpectedEngine engine) {
    m_expected = std::move(engine);
    ++m_expectedGeneration;
}

// ---- Connections -----------------------------------------------------------

void ClashService::onNewConnection() {
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        // Small request lines go out at once instead of waiting for the
        // previous one's acknowledgement.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        verify(socket);
    }
}

void ClashService::verify(QTcpSocket *socket) {
    const ExpectedEngine expected = m_expected;
    if (!expected.isSet()) {
        refuse(socket, QStringLiteral("no engine was started"));
        return;
    }
    // The process table is read on a worker: on Linux that means every
    // process's descriptors. The socket's bytes wait in its buffer, and the
    // requests wait for the current connection, until the answer is in.
    const EngineConnection connection{
        {socket->peerAddress().toString().toStdString(), socket->peerPort()},
        {socket->localAddress().toString().toStdString(), socket->localPort()}};
    const quint64 generation = m_expectedGeneration;
    auto *watcher = new QFutureWatcher<bool>(socket);
    connect(watcher, &QFutureWatcher<bool>::finished, this, [this, socket, watcher, generation] {
        watcher->deleteLater();
        if (!watcher->result())
            refuse(socket, QStringLiteral("it is not the engine this app started"));
        else if (generation != m_expectedGeneration)
            refuse(socket, QStringLiteral("the engine it came from is no longer expected"));
        else
            accept(socket);
    });
    watcher->setFuture(QtConcurrent::run([verifier = m_verifier, connection, expected] {
        try {
            return verifier->isEngine(connection, expected);
        } catch (const std::exception &e) {
            commonPrint().log(QStringLiteral("engine link: the peer check failed: ") +
                              QString::fromUtf8(e.what()));
        } catch (...) {
            commonPrint().log(QStringLiteral("engine link: the peer check failed"));
        }
        return false;
    }));
}

void ClashService::refuse(QTcpSocket *socket, const QString &why) {
    commonPrint().log(QStringLiteral("engine link: refused a connection from port %1: %2")
                          .arg(socket->peerPort())
                          .arg(why));
    socket->abort();
    socket->deleteLater();
    emit connectionRefused();
}

void ClashService::accept(QTcpSocket *socket) {
    destroySocket();
    m_readers.insert(socket, std::make_shared<Reader>(m_maxLineBytes));
    // The socket takes from the system what a few slices read, not all that
    // waits: a reply of megabytes would be copied into fresh memory in one
    // turn. The rest waits in the system's buffer.
    socket->setReadBufferSize(kSocketReadBuffer);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] { onSocketError(socket); });
    connect(socket, &QObject::destroyed, this, [this, socket] { forgetReader(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { onDisconnected(socket); });
    connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { feed(socket); });
    m_slot->socket = socket;
    m_slot->fulfilled = true;
    const QList<QByteArray> queued = std::exchange(m_slot->queued, {});
    for (const QByteArray &line : queued)
        write(socket, line);
    emit engineConnected();
    // Replies or a close that came while the check ran.
    if (socket->bytesAvailable() > 0)
        onReadyRead(socket);
    if (socket->state() == QAbstractSocket::UnconnectedState)
        onDisconnected(socket);
}

void ClashService::onReadyRead(QTcpSocket *socket) {
    const auto reader = m_readers.value(socket);
    // A slice already waiting reads these bytes too, after those before them.
    if (reader && !reader->sliceQueued && !reader->reading)
        readSlice(socket);
}

void ClashService::readSlice(QTcpSocket *socket) {
    const auto reader = m_readers.value(socket);
    if (!reader)
        return;
    // A reply handed on may come back here (its requester may run the
    // event loop): the slice under way reads the new bytes too.
    if (reader->reading)
        return;
    reader->sliceQueued = false;
    reader->reading = true;
    // A reply resumes its requester at once, and that may end this link or
    // let go of this connection.
    QPointer<ClashService> self(this);
    if (!m_lineMemory.isNull())
        reader->lines.splitter().reuse(std::move(m_lineMemory));
    const auto end = std::chrono::steady_clock::now() + m_readSlice;
    bool firstChunk = true;
    const bool more = reader->lines.readSlice(
        [&reader, &firstChunk, socket, end](QByteArray &into) {
            // A line of megabytes (the live connections, once a second) is
            // gathered over as many turns as it takes, a chunk at least each:
            // one turn that gathered it whole held the window for tens of
            // milliseconds on a busy machine.
            if (!firstChunk && std::chrono::steady_clock::now() >= end)
                return false;
            firstChunk = false;
            // Into memory kept from read to read: the engine's lists of
            // megabytes once a second would otherwise take fresh memory, and
            // fault in its every page, a chunk at a time.
            into.resize(reader->open ? std::min(socket->bytesAvailable(), qint64(kReadChunk)) : 0);
            if (!into.isEmpty())
                into.resize(std::max<qint64>(socket->read(into.data(), into.size()), 0));
            return true;
        },
        [this, &self, &reader, end](auto &&line) {
            handleLine(std::forward<decltype(line)>(line));
            return !self.isNull() && reader->open && std::chrono::steady_clock::now() < end;
        });
    if (!self || !reader->open)
        return;
    reader->reading = false;
    if (const qsizetype dropped = reader->lines.splitter().takeDroppedLines())
        commonPrint().log(QStringLiteral("engine link: dropped %1 reply line(s) longer than %2 "
                                         "bytes")
                              .arg(dropped)
                              .arg(m_maxLineBytes));
    if (more) {
        reader->sliceQueued = true;
        QPointer<QTcpSocket> guard(socket);
        QMetaObject::invokeMethod(
            this,
            [this, guard] {
                if (guard)
                    readSlice(guard);
            },
            Qt::QueuedConnection);
        return;
    }
    if (reader->ended)
        endConnection(socket);
}

void ClashService::onDisconnected(QTcpSocket *socket) {
    if (const auto reader = m_readers.value(socket)) {
        // The engine's last replies are read first, a slice a turn; the end
        // is handled once they all have been.
        reader->ended = true;
        if (!reader->sliceQueued && !reader->reading)
            readSlice(socket);
        return;
    }
    endConnection(socket);
}

void ClashService::endConnection(QTcpSocket *socket) {
    QPointer<ClashService> self(this);
    QPointer<QTcpSocket> guard(socket);
    // The engine's last reply may end without its line feed.
    if (const auto reader = m_readers.value(socket)) {
        for (QByteArray &line : reader->lines.finish()) {
            handleLine(std::move(line));
            if (!self)
                return;
        }
    }
    // The helper service's engine is known only by its executable: once the
    // one it started has gone, another copy of that program (started by
    // anyone) must not connect in its name. A new start expects it again.
    if (m_slot->socket == socket && !m_expected.processId && m_expected.isSet()) {
        commonPrint().log(QStringLiteral("engine link: the helper service's engine ended"));
        expect({});
    }
    // A connection left behind by a restart goes once its engine is gone;
    // the current one stays until it is replaced or dropped, but what was
    // asked of it can no longer be answered.
    if (!guard)
        return;
    if (m_slot->socket != socket) {
        socket->deleteLater();
    } else if (m_slot->fulfilled) {
        // Not before the replies it sent are handed on.
        afterLinesReceived([this, guard] {
            if (guard && m_slot->socket == guard && m_slot->fulfilled)
                endOpenRequests();
        });
    }
}

void ClashService::forgetReader(QTcpSocket *socket) {
    if (const auto reader = m_readers.take(socket))
        reader->open = false;
}

void ClashService::onSocketError(QTcpSocket *socket) {
    // The engine closing its end is no error: requests sent meanwhile time out until the
    // next start.
    if (socket->error() == QAbstractSocket::RemoteHostClosedError)
        return;
    const QString text = socket->errorString();
    commonPrint().log(QStringLiteral("engine link: ") + text);
    // A connection that was already replaced or dropped restarts nothing.
    if (m_slot->fulfilled && m_slot->socket == socket)
        emit linkError(text);
}

void ClashService::handleLine(QByteArrayView line) {
    if (line.size() >= m_offThreadLineBytes || !m_inbox.empty()) {
        handleLine(line.toByteArray());
        return;
    }
    // The usual reply is handed on as it points into the line, which outlives
    // the call: no copy of its id a reply.
    if (auto reply = readReplyLine(std::string_view(line.data(), std::size_t(line.size())))) {
        handleReply(reply->method, std::move(reply->data), reply->id);
        return;
    }
    handleRead(readReplyParsed(line));
}

void ClashService::handleLine(QByteArray &&line) {
    const bool large = line.size() >= m_offThreadLineBytes;
    if (!large && m_inbox.empty()) {
        handleRead(readReply(line));
        keepLineMemory(std::move(line));
        return;
    }
    // Behind a large line, or one itself: the replies keep their order.
    auto received = std::make_shared<Received>();
    received->line = std::move(line);
    if (large) {
        received->onWorker = true;
        auto *watcher = new QFutureWatcher<ReadReply>(this);
        connect(watcher, &QFutureWatcher<ReadReply>::finished, this, [this, watcher, received] {
            watcher->deleteLater();
            received->read = watcher->future().takeResult();
            keepLineMemory(std::exchange(received->line, {}));
            handOnInbox();
        });
        // The worker lets go of the line before it reports, so that the link
        // holds it alone again once the reply is here.
        watcher->setFuture(QtConcurrent::run([line = received->line]() mutable {
            ReadReply read = readReply(line);
            line = QByteArray();
            return read;
        }));
    }
    m_inbox.push_back(std::move(received));
    handOnInbox();
}

void ClashService::afterLinesReceived(std::function<void()> step) {
    if (m_inbox.empty()) {
        step();
        return;
    }
    auto received = std::make_shared<Received>();
    received->step = std::move(step);
    m_inbox.push_back(std::move(received));
}

void ClashService::handOnInbox() {
    // A reply handed on resumes its requester, which may come back here; a
    // rest left for the next turn is handed on then.
    if (m_handingOn || m_handOnQueued)
        return;
    m_handingOn = true;
    QPointer<ClashService> self(this);
    // What piled up behind a large line goes on a slice a turn, as it was read.
    const auto end = std::chrono::steady_clock::now() + m_readSlice;
    bool handedOn = false;
    while (!m_inbox.empty()) {
        if (m_inbox.front()->onWorker && !m_inbox.front()->read)
            break;
        if (handedOn && std::chrono::steady_clock::now() >= end) {
            m_handOnQueued = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_handOnQueued = false;
                    handOnInbox();
                },
                Qt::QueuedConnection);
            break;
        }
        handedOn = true;
        const std::shared_ptr<Received> next = std::move(m_inbox.front());
        m_inbox.pop_front();
        if (next->step)
            next->step();
        else if (next->read)
            handleRead(std::move(*next->read));
        else
            handleRead(readReply(next->line));
        if (!self)
            return;
        keepLineMemory(std::move(next->line));
    }
    m_handingOn = false;
}

void ClashService::keepLineMemory(QByteArray &&line) {
    // Only the memory of a large line is worth keeping, and only while such
    // lines keep coming.
    if (line.capacity() < m_offThreadLineBytes || !line.isDetached() ||
        line.capacity() <= m_lineMemory.capacity())
        return;
    m_lineMemory = std::move(line);
    m_lineMemoryTimer->start();
}

void ClashService::handleRead(ReadReply read) {
    if (!read.ok) {
        commonPrint().log(QStringLiteral("engine link: skipped a reply line: ") + read.problem);
        return;
    }
    handleReply(read.method, std::move(read.data),
                read.id ? std::optional<std::string_view>(*read.id) : std::nullopt);
}

void ClashService::destroySocket() {
    if (!m_slot->fulfilled)
        return;
    if (QTcpSocket *socket = m_slot->socket) {
        forgetReader(socket);
        socket->disconnect(this);
        socket->close();
        socket->deleteLater();
    }
    m_slot = std::make_shared<Slot>();
    endOpenRequests();
}

void ClashService::replaceSlot() {
    auto fresh = std::make_shared<Slot>();
    const bool sent = m_slot->fulfilled;
    // Requests still waiting for an engine go to the next one; those already
    // written to the engine being replaced can get no answer.
    if (!sent)
        fresh->queued = std::move(m_slot->queued);
    m_slot = std::move(fresh);
    if (sent)
        endOpenRequests();
}

void ClashService::sendMessage(const QString &text) {
    sendRequestLine(text.toUtf8());
}

void ClashService::sendRequestLine(QByteArray line) {
    const auto send = [this](QByteArray part) {
        if (m_slot->fulfilled)
            write(m_slot->socket, part);
        else
            m_slot->queued.append(std::move(part));
    };
    // A line of megabytes (a subscription the engine checks) may still be
    // shared with the worker that built it: appending the line feed would
    // copy it all on the UI thread, so it then goes on its own (the socket
    // takes a large line without copying it).
    if (!line.isDetached()) {
        send(std::move(line));
        send(QByteArrayLiteral("\n"));
        return;
    }
    line.append('\n');
    send(std::move(line));
}

void ClashService::write(QTcpSocket *socket, const QByteArray &line) {
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    if (m_slot->outgoing.isEmpty() && line.size() <= kWriteSlice) {
        socket->write(line);
        return;
    }
    m_slot->outgoing.append(line);
    feed(socket);
}

void ClashService::feed(QTcpSocket *socket) {
    Slot &slot = *m_slot;
    if (slot.socket != socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    while (!slot.outgoing.isEmpty() && socket->bytesToWrite() < kWriteSlice) {
        const QByteArray &line = slot.outgoing.first();
        const qsizetype size = std::min(kWriteSlice, line.size() - slot.outgoingAt);
        socket->write(line.constData() + slot.outgoingAt, size);
        slot.outgoingAt += size;
        if (slot.outgoingAt == line.size()) {
            slot.outgoing.removeFirst();
            slot.outgoingAt = 0;
        }
    }
}

// ---- Engine life cycle -----------------------------------------------------

QCoro::Task<void> ClashService::reStart() {
    if (m_starting)
        co_return;
    m_starting = true;
    replaceSlot();
    expect({});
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
        auto shuttingDown = shutdown();
        co_await shuttingDown;
        if (!self)
            co_return;
    }
    if (!ensureListening()) {
        commonPrint().log(QStringLiteral("engine not started: ") + m_listenError);
        co_return;
    }
    const QString arg = QString::number(m_server->serverPort());

    if (m_helper) {
        bool running = false;
        try {
            auto pinging = m_helper->ping();
            running = co_await pinging;
        } catch (...) {
            commonPrint().log(QStringLiteral("helper service check failed: ") +
                              describeError(std::current_exception()));
        }
        if (!self)
            co_return;
        if (running) {
            // The engine may connect before the service has answered.
            expect({std::nullopt, m_enginePath});
            bool started = false;
            try {
                auto starting = m_helper->start(m_enginePath, arg);
                started = co_await starting;
            } catch (...) {
                commonPrint().log(QStringLiteral("helper service start failed: ") +
                                  describeError(std::current_exception()));
            }
            if (!self)
                co_return;
            if (started)
                co_return;
            expect({});
        }
    }
    auto startingDirectly = startDirectly(arg);
    co_await startingDirectly;
}

QCoro::Task<void> ClashService::startDirectly(QString arg) {
    auto *process = new QProcess(this);
    process->setProgram(m_enginePath);
    process->setArguments({arg});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(process, &QProcess::finished, this,
            [this, process](int code, QProcess::ExitStatus status) {
                if (status == QProcess::NormalExit)
                    commonPrint().log(QStringLiteral("engine exited with code %1").arg(code));
                // The engine is gone: nothing may connect in its name any more.
                if (m_engineProcess == process) {
                    m_engineProcess = nullptr;
                    expect({});
                }
                process->deleteLater();
            });
    m_engineProcess = process;
    // Qt reports the outcome of a start either way: started, or FailedToStart.
    // These handlers belong to the process, so the start ends even when the
    // link is destroyed meanwhile.
    Completer<bool> outcome;
    connect(process, &QProcess::started, process, [outcome]() mutable { outcome.complete(true); });
    connect(process, &QProcess::errorOccurred, process,
            [outcome](QProcess::ProcessError error) mutable {
                if (error == QProcess::FailedToStart)
                    outcome.complete(false);
            });
    // Killed or gone before it started: the start is over all the same.
    connect(process, &QProcess::finished, process,
            [outcome]() mutable { outcome.complete(false); });
    connect(process, &QObject::destroyed, process,
            [outcome]() mutable { outcome.complete(false); });
    process->start();
    // The child may connect as soon as it runs; its id is known from here on.
    if (process->processId() > 0)
        expect({process->processId(), {}});
    if (process->state() == QProcess::Running)
        outcome.complete(true);
    else if (process->state() == QProcess::NotRunning)
        outcome.complete(false);
    QPointer<QProcess> guard(process);
    QPointer<ClashService> self(this);
    const auto startOutcome = outcome.future();
    const bool ok = co_await startOutcome;
    if (!self || !guard)
        co_return;
    // Stopped on purpose before it had started: nothing to report.
    if (ok || m_engineProcess != process)
        co_return;
    const QString text =
        QStringLiteral("Cannot start the engine %1: %2").arg(m_enginePath, process->errorString());
    commonPrint().log(text);
    m_engineProcess = nullptr;
    expect({});
    process->deleteLater();
    // Queued: the caller may not be listening yet.
    QMetaObject::invokeMethod(
        this, [this, text] { emit engineStartFailed(text); }, Qt::QueuedConnection);
}

QCoro::Task<void> ClashService::endProcess(QProcess *process) {
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
        co_return;
    }
    // Killed, then awaited on the event loop (never blocked on) until the
    // system has reaped it: nothing of it outlives the stop. One that takes
    // longer ends on its own and is deleted then.
    Completer<bool> ended;
    connect(process, &QProcess::finished, process, [ended]() mutable { ended.complete(true); });
    connect(process, &QObject::destroyed, process, [ended]() mutable { ended.complete(false); });
    auto *limit = new QTimer(process);
    limit->setSingleShot(true);
    connect(limit, &QTimer::timeout, process, [ended]() mutable { ended.complete(false); });
    limit->start(kEngineEndWait);
    process->kill();
    const auto ending = ended.future();
    if (!co_await ending)
        commonPrint().log(QStringLiteral("engine link: the engine had not ended %1 ms after it "
                                         "was stopped")
                              .arg(kEngineEndWait.count()));
}

QCoro::Task<bool> ClashService::shutdown() {
    QPointer<ClashService> self(this);
    if (m_helper) {
        try {
            auto stopping = m_helper->stop();
            co_await stopping;
        } catch (...) {
            commonPrint().log(QStringLiteral("helper service stop failed: ") +
                              describeError(std::current_exception()));
        }
        if (!self)
            co_return true;
    }
    destroySocket();
    // Whatever was started is gone now, the helper service's engine included.
    expect({});
    if (QProcess *process = m_engineProcess) {
        m_engineProcess = nullptr;
        QCoro::Task<void> ending = endProcess(process);
        co_await ending;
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
