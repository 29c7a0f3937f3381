// Log flood: the stand-in sends log lines at a fixed rate while logging; the
// app's link reads them and ClashMessage hands each to its listeners, while a
// probe on the UI thread records how late its 5 ms ticks come. Without
// --no-flood the same probe runs on an idle link, the baseline.
#include "bench_args.h"
#include "bench_modes.h"
#include "engine_session.h"
#include "figures.h"
#include "proc_stats.h"
#include "ui_probe.h"

#include "clash/clash_handler_interface.h"
#include "clash/clash_message.h"
#include "models/log.h"

#include <QElapsedTimer>

#include <qcoro/qcorotimer.h>

#include <iostream>
#include <optional>
#include <stdexcept>

namespace tw::bench {

namespace {

// Counts the flood's lines (the stand-in's other log lines aside); its
// closing line tells how many it sent.
class FloodListener : public AppMessageListener {
public:
    qint64 received = 0;
    std::optional<qint64> sent;

    void onLog(const Log &log) override {
        static const QString endPrefix = QStringLiteral("[standin] log flood ended: ");
        const QString payload = log.payload().value_or(QString());
        if (payload.startsWith(endPrefix))
            sent = payload.mid(endPrefix.size()).section(' ', 0, 0).toLongLong();
        else if (payload.endsWith(')') && payload.contains(QStringLiteral("(flood line ")))
            ++received;
    }
};

} // namespace

QCoro::Task<void> runLogFlood(const BenchArgs &args) {
    const qint64 rate = args.count("rate", 10000, 1, 1000000);
    const double seconds = args.seconds("seconds", 10);
    const bool flood = !args.has("no-flood");
    // The stand-in reads its pace from the environment it inherits.
    qputenv("TIDEWELL_STANDIN_LOG_RATE", QByteArray::number(rate));

    EngineSession session;
    co_await session.start();
    const auto peer = session.enginePid();
    if (!peer)
        throw std::runtime_error("the engine stand-in runs without a process id");
    FloodListener listener;
    clashMessage().addListener(&listener);
    UiProbe probe;
    const double peer0 = cpuTimeMs(static_cast<pid_t>(*peer)).value_or(0);
    QElapsedTimer clock;
    clock.start();
    probe.start();
    if (flood)
        session.core().startLog();
    co_await QCoro::sleepFor(std::chrono::milliseconds(static_cast<qint64>(seconds * 1000)));
    if (flood) {
        // The count comes before the reply; the listeners hear it a turn later.
        const bool stopped = co_await session.core().clashInterface().stopLog();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!listener.sent && std::chrono::steady_clock::now() < deadline)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        if (!stopped || !listener.sent)
            throw std::runtime_error("the stand-in did not end its log flood");
    }
    probe.stop();
    const double wall = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    clashMessage().removeListener(&listener);

    printFigure(std::cout, "seconds", wall);
    printFigure(std::cout, "stall-max-ms", probe.maxLateMs());
    printFigure(std::cout, "stall-p99-ms", probe.p99LateMs());
    printFigure(std::cout, "probe-ticks", probe.ticks());
    printFigure(std::cout, "lines-sent", static_cast<double>(listener.sent.value_or(0)));
    printFigure(std::cout, "lines-received", static_cast<double>(listener.received));
    printFigure(std::cout, "peer-cpu-ms", cpuTimeMs(static_cast<pid_t>(*peer)).value_or(0) - peer0);
    co_await session.stop();
}

} // namespace tw::bench
