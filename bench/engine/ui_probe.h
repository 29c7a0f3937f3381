#pragma once

// A probe of the UI thread: a precise timer every 5 ms that records how late
// each tick came. A late tick is time the event loop spent on other work.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <vector>

namespace tw::bench {

class UiProbe : public QObject {
public:
    static constexpr int kPeriodMs = 5;

    explicit UiProbe(QObject *parent = nullptr);

    void start();
    void stop();

    int ticks() const { return static_cast<int>(m_lateMs.size()); }
    // The largest lateness and the 99th percentile, in milliseconds.
    double maxLateMs() const;
    double p99LateMs() const;
    // The most CPU time the UI thread spent between two ticks: its own work
    // in one go, apart from the time a busy machine kept it waiting.
    double maxBusyMs() const { return m_maxBusyMs; }

private:
    void onTick();

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastNs = 0;
    qint64 m_lastCpuNs = 0;
    double m_maxBusyMs = 0;
    std::vector<double> m_lateMs;
};

} // namespace tw::bench
