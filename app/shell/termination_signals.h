#pragma once

// SIGINT, SIGTERM and SIGHUP as a Qt signal on the UI thread, so the app
// leaves through its exit sequence (clearing the system proxy) instead of
// dying where it stands. The handler only writes a byte to a pipe; the UI
// thread reads it. Off Unix it does nothing (Windows ends a session with
// window messages: window_system_events.h).

#include <QObject>

class QSocketNotifier;

namespace tw {

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    // Installs the handlers (one object per process).
    bool install();

signals:
    void terminationRequested(int signalNumber);

private:
    void readSignal();

    QSocketNotifier *m_notifier = nullptr;
};

} // namespace tw
