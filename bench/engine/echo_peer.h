#pragma once

// The baseline peer: bench-echo, started beside this program, reached over a
// plain QTcpSocket. Lines go out as they are; the lines coming back are only
// counted, as a bare client would.

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QTcpSocket>

#include <qcoro/qcorotask.h>

#include <functional>

namespace tw::bench {

class EchoPeer : public QObject {
    Q_OBJECT
public:
    explicit EchoPeer(QObject *parent = nullptr);
    ~EchoPeer() override;

    // Starts bench-echo and connects to it; fails when either does not work.
    QCoro::Task<void> start();
    // Writes the line (ending in "\n").
    void send(const QByteArray &line);
    // Called with the number of whole lines each time some come back.
    std::function<void(int)> onLines;
    qint64 pid() const { return m_process.processId(); }

private:
    void onReadyRead();

    QProcess m_process;
    QTcpSocket m_socket;
};

} // namespace tw::bench
