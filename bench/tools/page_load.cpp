/*
 * Runs one measurement: it starts the engine session, opens the page over a store, lets the flood
 * run for the given time and prints the figures. StoreFeed passes events from the engine link to
 * the store and counts them on the way, while the probe records delays on the UI thread. The flood
 * is then stopped, and its closing count tells which item the page should show on top. Without
 * load the page and probe run the same way, but the flood, its count and the wait for the newest
 * row are left out.
 */
#include "page_load.h"

#include "bench_args.h"
#include "engine_session.h"
#include "figures.h"
#include "proc_stats.h"
#include "ui_probe.h"

#include "clash/clash_handler_interface.h"
#include "clash/clash_message.h"
#include "models/log.h"
#include "providers/app_store.h"
#include "tabs/tools/live_list_page.h"

#include <QElapsedTimer>
#include <QListView>
#include <QVBoxLayout>
#include <QWidget>

#include <qcoro/qcorotimer.h>

#include <iostream>
#include <stdexcept>

namespace tw::bench {

namespace {

using namespace std::chrono_literals;

// Hands the engine's events to the store as the app's engine manager does
// (logs through the controller into the store's log, requests into its
// list), and counts the flood's items and its closing count.
class StoreFeed : public AppMessageListener {
public:
    // Keeps references to both arguments, so they have to outlive the feed.
    StoreFeed(AppStore &store, const PageLoad &load)
        : m_store(store)
        , m_load(load) {
        clashMessage().addListener(this);
    }
    ~StoreFeed() override { clashMessage().removeListener(this); }
    // The listener is registered by its address, which a copy would not share.
    StoreFeed(const StoreFeed &) = delete;
    StoreFeed &operator=(const StoreFeed &) = delete;

    qint64 received = 0;
    // Empty until the closing line arrives, which is what runPageLoad waits for.
    std::optional<qint64> sent;

    void onLog(const Log &log) override {
        m_store.logs().addLog(log);
        // The closing line is tested first, so it is not counted as an item. "[standin] log flood
        // ended: 10000 lines sent" leaves "10000 lines sent" after the prefix, and its first word
        // gives 10000. When requests are the load, their closing count comes through here as well.
        const QString payload = log.payload().value_or(QString());
        if (payload.startsWith(m_load.endPrefix))
            sent = payload.mid(m_load.endPrefix.size()).section(' ', 0, 0).toLongLong();
        else if (m_load.itemNumber(payload))
            ++received;
    }
    void onRequest(const Connection &connection) override {
        m_store.requests().addRequest(connection);
        if (m_load.itemNumber(connection.id))
            ++received;
    }

private:
    AppStore &m_store;
    const PageLoad &m_load;
};

// Runs the event loop until `done` holds; false after `limit`.
QCoro::Task<bool> waitUntil(std::function<bool()> done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        // The condition is tested before the deadline, so it is checked at least once even with no
        // time left.
        if (std::chrono::steady_clock::now() > deadline)
            co_return false;
        co_await QCoro::sleepFor(5ms);
    }
    co_return true;
}

} // namespace

QCoro::Task<void> runPageLoad(const PageLoad &load, const BenchArgs &args) {
    const qint64 rate = args.count("rate", load.defaultRate, 1, 1000000);
    const double seconds = args.seconds("seconds", 10);
    const bool loaded = !args.has("no-load");
    // The stand-in reads its pace from the environment it inherits.
    qputenv(load.rateVariable.constData(), QByteArray::number(rate));

    EngineSession session;
    // A child process gets its environment when it starts, so the rate has to be set before this.
    auto starting = session.start();
    co_await starting;
    const auto peer = session.enginePid();
    if (!peer)
        throw std::runtime_error("the engine stand-in runs without a process id");

    // Locals go in reverse order: the window with its page first, then the feed, then the store
    // they both use.
    AppStore store(Config{}, AppState::initial(360, 10));
    StoreFeed feed(store, load);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget *page = load.makePage(store);
    layout->addWidget(page);
    window.resize(360, 800);
    window.show();
    // The page drawn once before the probe starts.
    co_await QCoro::sleepFor(200ms);

    UiProbe probe;
    // Read before the load, so the difference printed at the end leaves out the CPU time of
    // starting up.
    const double peer0 = cpuTimeMs(static_cast<pid_t>(*peer)).value_or(0);
    QElapsedTimer clock;
    clock.start();
    probe.start();
    if (loaded) {
        auto startingLoad = load.start(session.core());
        co_await startingLoad;
    }
    co_await QCoro::sleepFor(std::chrono::milliseconds(static_cast<qint64>(seconds * 1000)));
    bool newestShown = false;
    if (loaded) {
        auto stopping = load.stop(session.core());
        const bool stopped = co_await stopping;
        // The count comes before the reply; the listeners hear it a turn later.
        const std::function<bool()> hasCount = [&feed] { return feed.sent.has_value(); };
        auto counting = waitUntil(hasCount, 30s);
        const bool counted = co_await counting;
        if (!stopped || !counted)
            throw std::runtime_error("the stand-in did not end its flood");
        // The page takes the store's newest list when its throttle window ends.
        const qint64 last = *feed.sent;
        // Compares the top row's number with the count, which relies on items being numbered from
        // 1: after 10000 items the top row must be number 10000. The key of an empty page reads as
        // no number and matches nothing.
        const std::function<bool()> topsThePage = [&] {
            return load.itemNumber(load.topKey(page)) == last;
        };
        auto showing = waitUntil(topsThePage, 5s);
        // A page that does not catch up in time is a result, newest-shown 0, whereas a missing
        // count ends the run with an error.
        newestShown = co_await showing;
    }
    // Stopping the flood and waiting for the page fall within the probe's time, so the printed
    // seconds can exceed those asked for.
    probe.stop();
    const double wall = static_cast<double>(clock.nsecsElapsed()) / 1e9;

    printFigure(std::cout, "seconds", wall);
    printFigure(std::cout, "stall-max-ms", probe.maxLateMs());
    printFigure(std::cout, "stall-p99-ms", probe.p99LateMs());
    printFigure(std::cout, "probe-ticks", probe.ticks());
    printFigure(std::cout, "sent", static_cast<double>(feed.sent.value_or(0)));
    printFigure(std::cout, "received", static_cast<double>(feed.received));
    // The cast is unchecked, so makePage must return a LiveListPage.
    printFigure(std::cout, "rows-shown",
                static_cast<LiveListPage *>(page)->view()->model()->rowCount());
    printFigure(std::cout, "newest-shown", newestShown ? 1 : 0);
    printFigure(std::cout, "peer-cpu-ms", cpuTimeMs(static_cast<pid_t>(*peer)).value_or(0) - peer0);
    // Comes after the last CPU reading, which needs the process still running.
    auto stoppingSession = session.stop();
    co_await stoppingSession;
}

} // namespace tw::bench
