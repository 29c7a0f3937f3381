// Engine-link rate: a small request ("getIsInit") many times, with a fixed
// number in flight, through the app's ClashCore; or lines of the same size
// through bench-echo over a plain socket.
#include "bench_args.h"
#include "bench_modes.h"
#include "deferred.h"
#include "echo_peer.h"
#include "engine_session.h"
#include "figures.h"
#include "proc_stats.h"
#include "request_line.h"

#include "common/completer.h"

#include <QElapsedTimer>

#include <unistd.h>

#include <iostream>
#include <memory>
#include <stdexcept>
#include <vector>

namespace tw::bench {

namespace {

// Shared by all the request loops of one run. They take turns on one event loop, so plain counters
// are enough.
struct Progress {
    qint64 total = 0;
    qint64 issued = 0;
    qint64 done = 0;
    qint64 unanswered = 0;
    Completer<bool> finished;
};

// One of the requests in flight: as soon as its reply is in, the next goes out.
QCoro::Task<void> requestLoop(ClashCore &core, std::shared_ptr<Progress> progress) {
    while (progress->issued < progress->total) {
        // Counted before the co_await, so the other loops see this request as taken. With a total
        // of 5 and two loops, exactly 5 go out however the replies interleave.
        ++progress->issued;
        const bool answer = co_await core.isInit();
        // A false answer still counts as done below, so the run reaches its end; appRate fails on
        // the tally afterwards.
        if (!answer)
            ++progress->unanswered;
        if (++progress->done == progress->total)
            progress->finished.complete(true);
    }
}

// Elapsed time is read first, so printing is not in it: 20000 requests in 0.5 s give a rate of
// 40000.
void printRun(qint64 count, const QElapsedTimer &clock, double selfCpuMs, double peerCpuMs) {
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    printFigure(std::cout, "requests", static_cast<double>(count));
    printFigure(std::cout, "seconds", seconds);
    printFigure(std::cout, "rate", static_cast<double>(count) / seconds);
    printFigure(std::cout, "self-cpu-ms", selfCpuMs);
    printFigure(std::cout, "peer-cpu-ms", peerCpuMs);
}

QCoro::Task<void> appRate(qint64 count, qint64 inFlight) {
    EngineSession session;
    co_await session.start();
    co_await session.init();
    const auto peer = session.enginePid();
    if (!peer)
        throw std::runtime_error("the engine stand-in runs without a process id");
    // Each loop holds its own share, so the counters last as long as any loop that still uses
    // them.
    const auto progress = std::make_shared<Progress>();
    progress->total = count;
    // CPU times are readings since each process began. Subtracting these leaves start-up and init
    // out of the figures.
    const double self0 = cpuTimeMs(getpid()).value_or(0);
    const double peer0 = cpuTimeMs(static_cast<pid_t>(*peer)).value_or(0);
    QElapsedTimer clock;
    clock.start();
    std::vector<QCoro::Task<void>> loops;
    loops.reserve(std::size_t(std::min(inFlight, count)));
    // A QCoro task runs at once up to its first suspension, so each call here already sends a
    // request. With 50 in flight and a count of 20, only 20 loops are made.
    for (qint64 i = 0; i < std::min(inFlight, count); ++i)
        loops.push_back(requestLoop(session.core(), progress));
    const Completer<bool> finished = progress->finished;
    co_await finished.future();
    printRun(count, clock, cpuTimeMs(getpid()).value_or(0) - self0,
             cpuTimeMs(static_cast<pid_t>(*peer)).value_or(0) - peer0);
    printFigure(std::cout, "request-bytes",
                static_cast<double>(requestLine(ActionMethod::getIsInit, nullptr, false).size()));
    co_await session.stop();
    // Checked after the figures are printed and the engine stopped, so a failed run still shows
    // what it measured.
    if (progress->unanswered > 0)
        throw std::runtime_error(std::to_string(progress->unanswered) +
                                 " requests were not answered in time");
}

QCoro::Task<void> echoRate(qint64 count, qint64 inFlight) {
    const Deferred<EchoPeer> owner = makeDeferred<EchoPeer>();
    EchoPeer &peer = *owner;
    co_await peer.start();
    const QByteArray line = requestLine(ActionMethod::getIsInit, nullptr, false);

    // One line there and back first, so the connection is warm as the app's is.
    Completer<bool> warm;
    // This handler serves the warm-up line only and is replaced below, so that line enters neither
    // the counters nor the time.
    peer.onLines = [warm](int) mutable { warm.complete(true); };
    peer.send(line);
    co_await warm.future();

    qint64 issued = 0;
    qint64 done = 0;
    Completer<bool> finished;
    // The counters, the peer and the line are captured by reference from this coroutine's frame,
    // so the handler must not outlive it.
    peer.onLines = [&, finished](int lines) mutable {
        done += lines;
        // Each line back lets one more out, which keeps the number in flight steady. With a count
        // of 10 and 4 in flight, a read bringing 3 lines raises issued from 4 to 7; once it is 10,
        // replies only add to done.
        for (int i = 0; i < lines && issued < count; ++i, ++issued)
            peer.send(line);
        // One read can bring several lines, so done may move by more than one at a time.
        if (done >= count)
            finished.complete(true);
    };
    const double self0 = cpuTimeMs(getpid()).value_or(0);
    const double peer0 = cpuTimeMs(static_cast<pid_t>(peer.pid())).value_or(0);
    QElapsedTimer clock;
    clock.start();
    for (; issued < std::min(inFlight, count); ++issued)
        peer.send(line);
    co_await finished.future();
    printRun(count, clock, cpuTimeMs(getpid()).value_or(0) - self0,
             cpuTimeMs(static_cast<pid_t>(peer.pid())).value_or(0) - peer0);
    printFigure(std::cout, "request-bytes", static_cast<double>(line.size()));
    // The peer is deleted on a later event loop turn, after this frame is gone, so the handler
    // that refers to the frame is removed here.
    peer.onLines = nullptr;
}

} // namespace

QCoro::Task<void> runLinkRate(const BenchArgs &args) {
    const QString target = args.text("target", "app");
    const qint64 count = args.count("count", 20000, 1, 10000000);
    // May exceed the count; both targets then use the count as the limit.
    const qint64 inFlight = args.count("in-flight", 1, 1, 10000000);
    if (target == "app")
        co_await appRate(count, inFlight);
    else if (target == "echo")
        co_await echoRate(count, inFlight);
    else
        throw std::invalid_argument("--target must be app or echo");
}

} // namespace tw::bench
