/*
 * Measures what it costs to put delay results into a store while one subscriber per proxy listens.
 * Each run builds a new store, feeds it a first set of results through queued events and a second
 * set in a plain loop, then checks the count of notifications before the figures are returned.
 */
#include "delay_bench.h"

#include "models/clash_runtime.h"
#include "providers/app_store.h"
#include "providers/delay_data_source.h"
#include "providers/state_families.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <cstdio>
#include <vector>

namespace tw::bench {

namespace {

// The subscriptions capture `this`, so an instance must stay where it was built. Members are
// destroyed in reverse order: subscriptions go before the computed members, and the store goes
// last.
struct WatchedStore {
    std::unique_ptr<AppStore> store;
    std::vector<std::shared_ptr<reactive::Computed<std::optional<int>>>> members;
    std::vector<reactive::Subscription> subscriptions;
    QList<QString> names;
    int told = 0;

    explicit WatchedStore(int proxies) {
        store = std::make_unique<AppStore>(Config{}, AppState::initial(1200, 10));
        Group group;
        group.name = QStringLiteral("Proxy");
        group.hidden = false;
        for (int i = 0; i < proxies; ++i) {
            names.append(QStringLiteral("node %1").arg(i));
            group.all.append(Proxy{names.last(), QStringLiteral("Shadowsocks"), std::nullopt});
        }
        store->groups().set({group});
        for (const QString &name : names) {
            members.push_back(store->families().getDelay(name));
            subscriptions.push_back(
                members.back()->subscribe([this](const std::optional<int> &) { ++told; }));
        }
    }
};

} // namespace

DelayFigures measureDelays(int proxies, int runs) {
    DelayFigures figures;
    for (int run = 0; run < runs; ++run) {
        WatchedStore watched(proxies);
        const QString url = watched.store->config().appSetting.testUrl;
        DelayDataSource &delays = watched.store->delayDataSource();

        // As the engine delivers them: one result per event.
        double longest = 0;
        int handled = 0;
        QEventLoop loop;
        QElapsedTimer stream;
        stream.start();
        for (int i = 0; i < proxies; ++i) {
            // Queued calls run only once the loop below executes, so quit() cannot come too early.
            // The last one handled ends the loop, hence `proxies` must be at least 1.
            QMetaObject::invokeMethod(
                &loop,
                [&, i] {
                    QElapsedTimer one;
                    one.start();
                    delays.setDelay(Delay{watched.names[i], url, 100 + i % 300});
                    longest = std::max(longest, msSince(one));
                    if (++handled == proxies)
                        loop.quit();
                },
                Qt::QueuedConnection);
        }
        loop.exec();
        figures.stream.values.append(msSince(stream));
        figures.longestEvent.values.append(longest);

        // The worst case: every result within one turn.
        QElapsedTimer burst;
        burst.start();
        // These delays span 500 to 799 and the first set 100 to 399, so every proxy's value
        // changes again.
        for (int i = 0; i < proxies; ++i)
            delays.setDelay(Delay{watched.names[i], url, 500 + i % 300});
        figures.burst.values.append(msSince(burst));

        // One notification per member and set: 10 proxies must give 20. No event loop runs after
        // the burst, so its notifications must have arrived within the setDelay calls.
        if (watched.told != 2 * proxies) {
            std::fprintf(stderr, "delay members were told %d times, expected %d\n", watched.told,
                         2 * proxies);
            std::exit(1);
        }
    }
    return figures;
}

} // namespace tw::bench
