#pragma once

// Delay tests of the proxies view: a whole group at once (the server sheet's
// header) and one card's bolt. ProxySelection runs them; the helpers are
// here so that the batching can be tested alone.

#include "models/clash_runtime.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tw {

class ClashCore;
class ProxySelection;
struct Proxy;

// Each name once, in the order of its first occurrence.
QList<QString> uniqueProxyNames(const QList<Proxy> &proxies);

// The sizes of the consecutive groups in which `count` started tests are
// awaited (the last group holds the rest).
QList<int> delayTestBatches(int count, int batchSize = 100);

// The results of a group test, thousands within a second: those that arrive
// in one turn of the event loop are stored together at its end, in the
// order they came, so the store and the views change once per turn and not
// once per result.
class DelayResultBatch : public std::enable_shared_from_this<DelayResultBatch> {
public:
    using Store = std::function<void(const QList<Delay> &)>;
    // Held by a shared pointer (the tests of a group share it). The flush is
    // posted to `context` and dropped with it; what is still pending when the
    // batch goes is stored then.
    DelayResultBatch(QObject *context, Store store);
    ~DelayResultBatch();
    DelayResultBatch(const DelayResultBatch &) = delete;
    DelayResultBatch &operator=(const DelayResultBatch &) = delete;
    void add(const Delay &delay);
    // Stores what is pending now.
    void flush();
    qsizetype pendingCount() const { return m_pending.size(); }

private:
    QPointer<QObject> m_context;
    Store m_store;
    QList<Delay> m_pending;
    bool m_posted = false;
};

// Tests every distinct proxy: the tests start 64 per turn of the event
// loop, each slice's resolved names marked as under test (0) in one change
// just before its requests go out, and the results are stored a turn of the
// event loop at a time (DelayResultBatch). The tests are awaited in groups of 100;
// when all have ended and the last results are stored the group pages sort
// again (addSortNum). A reply that cannot be read fails the wait with its
// error, without the re-sort; the other tests still store their results.
[[nodiscard]] QCoro::Task<void> delayTest(ProxySelection &selection, ClashCore &core,
                                          QList<Proxy> proxies, std::optional<QString> testUrl);

// One card's test: no "under test" mark and no re-sort; an unreadable reply
// stores nothing.
[[nodiscard]] QCoro::Task<void> proxyDelayTest(ProxySelection &selection, ClashCore &core,
                                               QString proxyName, std::optional<QString> testUrl);

} // namespace tw
