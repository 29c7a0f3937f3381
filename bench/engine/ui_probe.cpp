/*
 * Turns the gaps between timer ticks into a record of event loop stalls. start() clears the
 * samples and resets both clocks, and each tick then adds one lateness and raises the CPU maximum.
 * start() has to run on the thread that ticks, because the CPU clock read here is that of the
 * calling thread.
 */
#include "ui_probe.h"

#include "stats.h"

#include <algorithm>
#include <ctime>

namespace tw::bench {

namespace {

qint64 threadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace

UiProbe::UiProbe(QObject *parent)
    : QObject(parent) {
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kPeriodMs);
    connect(&m_timer, &QTimer::timeout, this, &UiProbe::onTick);
}

void UiProbe::start() {
    m_lateMs.clear();
    m_clock.start();
    m_lastNs = 0;
    m_lastCpuNs = threadCpuNs();
    m_maxBusyMs = 0;
    m_timer.start();
}

void UiProbe::stop() {
    m_timer.stop();
}

void UiProbe::onTick() {
    const qint64 now = m_clock.nsecsElapsed();
    // Lateness counts from the previous tick: a gap of 12 ms gives 7, a gap of 4 ms gives 0.
    const double late = static_cast<double>(now - m_lastNs) / 1e6 - kPeriodMs;
    m_lateMs.push_back(std::max(0.0, late));
    m_lastNs = now;
    const qint64 cpu = threadCpuNs();
    m_maxBusyMs = std::max(m_maxBusyMs, static_cast<double>(cpu - m_lastCpuNs) / 1e6);
    m_lastCpuNs = cpu;
}

double UiProbe::maxLateMs() const {
    return m_lateMs.empty() ? 0 : *std::max_element(m_lateMs.begin(), m_lateMs.end());
}

double UiProbe::p99LateMs() const {
    return percentile(m_lateMs, 0.99);
}

} // namespace tw::bench
