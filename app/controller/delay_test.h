#pragma once

// Delay tests of the proxies view: a whole group at once (the server sheet's
// header) and one card's bolt. ProxySelection runs them; the helpers are
// here so that the batching can be tested alone.

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>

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

// Tests every distinct proxy at once: each resolved name is marked as under
// test (0) and then gets its result. The tests are awaited in groups of 100;
// when all have ended the group pages sort again (addSortNum). A reply that
// cannot be read fails the wait with its error, without the re-sort; the
// other tests still store their results.
[[nodiscard]] QCoro::Task<void> delayTest(ProxySelection &selection, ClashCore &core,
                                          QList<Proxy> proxies, std::optional<QString> testUrl);

// One card's test: no "under test" mark and no re-sort; an unreadable reply
// stores nothing.
[[nodiscard]] QCoro::Task<void> proxyDelayTest(ProxySelection &selection, ClashCore &core,
                                               QString proxyName, std::optional<QString> testUrl);

} // namespace tw
