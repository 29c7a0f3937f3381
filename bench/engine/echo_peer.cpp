/*
 * Runs bench-echo as a child process and talks to it over a loopback socket. start() launches it,
 * reads the port from its first output line and connects; after that send() writes lines and
 * onLines reports how many have come back.
 */
#include "echo_peer.h"

#include <QCoreApplication>
#include <QDir>

#include <qcoro/qcoroabstractsocket.h>
#include <qcoro/qcoroiodevice.h>
#include <qcoro/qcoroprocess.h>

#include <stdexcept>

namespace tw::bench {

EchoPeer::EchoPeer(QObject *parent)
    : QObject(parent) {
    connect(&m_socket, &QTcpSocket::readyRead, this, &EchoPeer::onReadyRead);
}

EchoPeer::~EchoPeer() {
    // Drops the connection without flushing, then gives the process up to three seconds to exit
    // before it is killed.
    m_socket.abort();
    if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(3000))
        m_process.kill();
}

QCoro::Task<void> EchoPeer::start() {
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath("bench-echo");
    m_process.setProgram(program);
    // Errors pass through to this program's own stderr, while stdout stays readable for the port
    // line.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const bool started = co_await qCoro(m_process).start();
    if (!started)
        throw std::runtime_error("cannot start " + program.toStdString() + ": " +
                                 m_process.errorString().toStdString());
    const QByteArray first = co_await qCoro(m_process).readLine(100, std::chrono::seconds(10));
    const QList<QByteArray> words = first.trimmed().split(' ');
    // "port 40123" gives 40123. Any other shape, or a number that does not fit 16 bits, gives 0,
    // so the one check below covers them all.
    const quint16 port = words.size() == 2 && words[0] == "port" ? words[1].toUShort() : 0;
    if (port == 0)
        throw std::runtime_error("bench-echo did not name its port");
    const QHostAddress loopback(QHostAddress::LocalHost);
    const bool connected = co_await qCoro(m_socket).connectToHost(
        loopback, port, QIODevice::ReadWrite, std::chrono::seconds(10));
    if (!connected)
        throw std::runtime_error("cannot connect to bench-echo: " +
                                 m_socket.errorString().toStdString());
    // The same socket setting as the engine link's.
    m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
}

void EchoPeer::send(const QByteArray &line) {
    m_socket.write(line);
}

void EchoPeer::onReadyRead() {
    const QByteArray bytes = m_socket.readAll();
    int lines = 0;
    // Only newlines are counted, so no partial line need be kept: "a\nb\nc" counts 2, and c is
    // counted when its newline arrives in a later read.
    for (qsizetype at = bytes.indexOf('\n'); at >= 0; at = bytes.indexOf('\n', at + 1))
        ++lines;
    if (lines && onLines)
        onLines(lines);
}

} // namespace tw::bench
