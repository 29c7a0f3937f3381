#include "controller/delay_test.h"

#include "clash/clash_core.h"
#include "controller/proxy_selection.h"
#include "models/clash_runtime.h"
#include "models/view_state.h"

#include <QPointer>
#include <QSet>

namespace tw {

namespace {

// The name a card's test measures and the URL it uses; none when the proxy
// resolves to nothing.
std::optional<std::pair<QString, QString>> resolveTest(ProxySelection &controller,
                                                       const QString &proxyName,
                                                       const std::optional<QString> &testUrl) {
    const ProxyCardState state = controller.getProxyCardState(proxyName);
    const QString url = state.testUrl && !state.testUrl->isEmpty()
                            ? *state.testUrl
                            : controller.getRealTestUrl(testUrl);
    if (state.proxyName.isEmpty())
        return std::nullopt;
    return std::pair{state.proxyName, url};
}

[[nodiscard]] QCoro::Task<void> testOne(QPointer<ProxySelection> controller, ClashCore &core,
                                        QString proxyName, std::optional<QString> testUrl,
                                        bool markUnderTest) {
    if (!controller)
        co_return;
    const auto target = resolveTest(*controller, proxyName, testUrl);
    if (!target)
        co_return;
    const auto &[name, url] = *target;
    if (markUnderTest)
        controller->setDelay(Delay{name, url, 0});
    QCoro::Task<Delay> asking = core.getDelay(url, name);
    const Delay result = co_await asking;
    if (controller)
        controller->setDelay(result);
}

} // namespace

QList<QString> uniqueProxyNames(const QList<Proxy> &proxies) {
    QList<QString> names;
    QSet<QString> seen;
    names.reserve(proxies.size());
    for (const Proxy &proxy : proxies) {
        if (!seen.contains(proxy.name)) {
            seen.insert(proxy.name);
            names.append(proxy.name);
        }
    }
    return names;
}

QList<int> delayTestBatches(int count, int batchSize) {
    QList<int> batches;
    for (int start = 0; start < count; start += batchSize)
        batches.append(std::min(batchSize, count - start));
    return batches;
}

[[nodiscard]] QCoro::Task<void> delayTest(ProxySelection &controller, ClashCore &core,
                                          QList<Proxy> proxies, std::optional<QString> testUrl) {
    QPointer<ProxySelection> guard(&controller);
    const QList<QString> names = uniqueProxyNames(proxies);
    // Every test starts here, before anything is awaited: the groups below
    // only pace the waiting. A test left unawaited after a failure runs on
    // and frees itself when it ends.
    std::vector<QCoro::Task<void>> started;
    started.reserve(std::size_t(names.size()));
    for (const QString &name : names)
        started.push_back(testOne(guard, core, name, testUrl, true));
    std::size_t next = 0;
    for (const int size : delayTestBatches(int(started.size()))) {
        std::exception_ptr failure;
        for (int i = 0; i < size; ++i, ++next) {
            try {
                co_await started[next];
            } catch (...) {
                if (!failure)
                    failure = std::current_exception();
            }
        }
        if (failure)
            std::rethrow_exception(failure);
    }
    if (guard)
        guard->addSortNum();
}

[[nodiscard]] QCoro::Task<void> proxyDelayTest(ProxySelection &controller, ClashCore &core,
                                               QString proxyName, std::optional<QString> testUrl) {
    QCoro::Task<void> testing =
        testOne(QPointer<ProxySelection>(&controller), core, proxyName, std::move(testUrl), false);
    co_await testing;
}

} // namespace tw
