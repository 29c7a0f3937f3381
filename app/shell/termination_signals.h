#pragma once

// SIGINT, SIGTERM and SIGHUP as a Qt signal on the UI thread, so the app
// leaves through its exit sequence (putting the system proxy back) instead
// of dying where it stands. The handler only writes a byte to a pipe; the UI
// thread reads it. catchEarly() installs the handlers before anything else
// exists (first thing in main): a signal that comes before the UI thread
// listens waits in the pipe. Off Unix it does nothing (Windows ends a
// session with window messages: window_system_events.h).

#include <QObject>

class QSocketNotifier;

namespace tw {

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    // The handlers alone, with the three signals unblocked (a parent may
    // have blocked them); idempotent. install() does it too.
    static bool catchEarly();
    // Installs the handlers and starts reading them (one object per process).
    bool install();

signals:
    void terminationRequested(int signalNumber);

private:
    void readSignal();

    QSocketNotifier *m_notifier = nullptr;
};

} // namespace tw
