#pragma once

// The app's end of the engine link on the desktop: listens on 127.0.0.1 on a
// port the system chooses, starts the engine (through the helper service, or
// as a child process) with that port as its only argument, accepts the
// engine's connection and exchanges JSON texts with it, one per line.

#include "clash/clash_handler_interface.h"
#include "clash/engine_peer_verifier.h"
#include "clash/reply_reading.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>

class QProcess;
class QTcpServer;
class QTcpSocket;
class QTimer;

namespace tw {

class HelperServiceClient;
class SlicedLineReader;

// The loopback listener could not be bound: nothing can reach the engine.
class EngineLinkError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The longest reply line taken from the engine; a longer one is dropped.
inline constexpr qsizetype kMaxReplyLineBytes = 64 * 1024 * 1024;
// A reply line at least this long is read on a worker: reading megabytes
// (the live connections once a second) would hold the UI thread for tens of
// milliseconds.
inline constexpr qsizetype kOffThreadReplyLineBytes = 256 * 1024;

// How long one turn of the event loop reads the engine's lines before the
// window and the timers have theirs; a connection that has piled up is read
// on over the next turns. At least one line is read a turn.
inline constexpr std::chrono::microseconds kReadSlice{2500};
// The bytes taken from the connection at a time.
inline constexpr qsizetype kReadChunk = 64 * 1024;
// The most the socket holds that no slice has read yet.
inline constexpr qint64 kSocketReadBuffer = 4 * kReadChunk;
// How long the memory a large reply line was gathered in is kept for the
// next one after the last came (the live connections come once a second).
inline constexpr std::chrono::milliseconds kLineMemoryKept{3000};

// How long a stop waits for a killed engine child to be gone: well inside
// the time the app gives its whole exit.
inline constexpr std::chrono::milliseconds kEngineEndWait{200};

struct ClashServiceOptions {
    // The engine executable; empty: defaultEnginePath().
    QString enginePath;
    // The helper service; none: every start is a direct one.
    std::shared_ptr<HelperServiceClient> helper;
    // Who may connect; none: the process-table check.
    std::shared_ptr<EnginePeerVerifier> verifier;
    // The listening port; 0: the system's choice (tests take a used one).
    quint16 listenPort = 0;
    // Drives the request time-outs; none: the event loop's timer.
    std::function<std::unique_ptr<DeadlineTimer>()> deadlineTimer;
    qsizetype maxLineBytes = kMaxReplyLineBytes;
    qsizetype offThreadLineBytes = kOffThreadReplyLineBytes;
    std::chrono::microseconds readSlice = kReadSlice;
};

class ClashService : public ClashHandlerInterface {
    Q_OBJECT
public:
    using Options = ClashServiceOptions;

    // Starts nothing: preload() binds the listener and starts the engine.
    explicit ClashService(Options options = {}, QObject *parent = nullptr);
    // Never waits for the engine: a child still running is killed and left
    // to end on its own.
    ~ClashService() override;

    // TIDEWELL_ENGINE_PATH when set, else "TidewellCore" beside the app.
    static QString defaultEnginePath();

    // Binds the listener and, the first time, begins the engine's start (not
    // awaited). True once the listener is bound; fails with EngineLinkError
    // when it could not be bound.
    [[nodiscard]] QCoro::Task<bool> preload() override;
    // Writes the text and "\n" to the engine's connection, or queues it until
    // the engine has connected. Never reports a failure: the request times out.
    void sendMessage(const QString &text) override;
    void sendRequestLine(QByteArray line) override;
    // Starts the engine, stopping a directly started one first (and binding
    // the listener when preload() has not). A call while a start is under
    // way returns at once.
    [[nodiscard]] QCoro::Task<void> reStart() override;
    // Stops the engine (helper service and child) and drops the connection;
    // a child is reaped before it completes (at most kEngineEndWait).
    [[nodiscard]] QCoro::Task<bool> shutdown() override;
    // Closes the listener.
    [[nodiscard]] QCoro::Task<bool> destroy() override;

    QString enginePath() const { return m_enginePath; }
    void setEnginePath(const QString &path) { m_enginePath = path; }
    quint16 port() const;
    bool isListening() const;
    bool isStarting() const { return m_starting; }
    bool isConnected() const;
    // The engine's process id when the app started it directly.
    std::optional<qint64> engineProcessId() const;
    // Which engine may connect now; nothing once the started one is gone.
    ExpectedEngine expectedEngine() const;

signals:
    // A socket error of the listener or of the current engine connection; the
    // app shows the text and restarts the engine.
    void linkError(const QString &text);
    // The engine could not be started directly; the app shows the text.
    void engineStartFailed(const QString &text);
    // The engine's connection was accepted.
    void engineConnected();
    // A connection that is not from the engine was closed.
    void connectionRefused();

private:
    struct Slot {
        QPointer<QTcpSocket> socket;
        bool fulfilled = false;
        QList<QByteArray> queued;
        // Written to the socket a slice at a time: a line of megabytes (a
        // subscription the engine checks) and what was sent after it.
        QList<QByteArray> outgoing;
        qsizetype outgoingAt = 0; // how much of the first the socket took
    };
    // The most a large line hands to the socket in one turn of the event
    // loop: copying it into the kernel is UI-thread time.
    static constexpr qsizetype kWriteSlice = 256 * 1024;

    bool ensureListening();
    void onNewConnection();
    void verify(QTcpSocket *socket);
    void accept(QTcpSocket *socket);
    void refuse(QTcpSocket *socket, const QString &why);
    struct Reader;
    void onReadyRead(QTcpSocket *socket);
    void readSlice(QTcpSocket *socket);
    void onDisconnected(QTcpSocket *socket);
    void endConnection(QTcpSocket *socket);
    void forgetReader(QTcpSocket *socket);
    void onSocketError(QTcpSocket *socket);
    void handleLine(QByteArrayView line);
    // The same for a line the link may keep as it is.
    void handleLine(QByteArray &&line);
    void handleRead(ReadReply read);
    // Keeps the memory of a large line read and let go of, for the next line
    // gathered, until no large line came for a while.
    void keepLineMemory(QByteArray &&line);
    // Hands on the lines read, in the order they came, up to the first one
    // still being read on a worker, a slice a turn like the reading.
    void handOnInbox();
    // Runs `step` once every line received before it has been handed on.
    void afterLinesReceived(std::function<void()> step);
    void destroySocket();
    void replaceSlot();
    void write(QTcpSocket *socket, const QByteArray &line);
    // Hands the socket the next slices of the outgoing lines while it has
    // less than a slice left to write.
    void feed(QTcpSocket *socket);
    [[nodiscard]] QCoro::Task<void> startDirectly(QString arg);
    [[nodiscard]] QCoro::Task<void> endProcess(QProcess *process);
    void expect(ExpectedEngine engine);

    QString m_enginePath;
    std::shared_ptr<HelperServiceClient> m_helper;
    std::shared_ptr<EnginePeerVerifier> m_verifier;
    QTcpServer *m_server = nullptr;
    quint16 m_listenPort = 0;
    qsizetype m_maxLineBytes = kMaxReplyLineBytes;
    qsizetype m_offThreadLineBytes = kOffThreadReplyLineBytes;
    std::chrono::microseconds m_readSlice = kReadSlice;
    QString m_listenError;
    bool m_preloaded = false;
    std::shared_ptr<Slot> m_slot;
    QHash<QTcpSocket *, std::shared_ptr<Reader>> m_readers;
    // Lines (and steps) waiting behind a large line that a worker reads.
    struct Received {
        QByteArray line;
        std::optional<ReadReply> read; // a large line's, once its worker is done
        bool onWorker = false;
        std::function<void()> step; // instead of a line
    };
    std::deque<std::shared_ptr<Received>> m_inbox;
    // The memory of the last large line, until a slice gathers a line in it.
    QByteArray m_lineMemory;
    QTimer *m_lineMemoryTimer;
    bool m_handingOn = false;
    bool m_handOnQueued = false; // the inbox's rest waits for the next turn
    bool m_starting = false;
    QPointer<QProcess> m_engineProcess;
    // Which engine may connect: none until a start launched one, and none
    // again once it is gone. Each change counts up the generation, so a
    // check that began for an earlier engine accepts nothing.
    ExpectedEngine m_expected;
    quint64 m_expectedGeneration = 0;
};

// The one instance, made with its options by the composition root.
ClashService &clashService();
// The instance when it was made, else none.
ClashService *clashServiceIfMade();

} // namespace tw
