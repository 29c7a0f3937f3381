#include "controller/delay_test.h"

#include "clash/clash_core.h"
#include "controller/proxy_selection.h"
#include "models/clash_runtime.h"
#include "models/view_state.h"
#include "system/windows.h"

#include <QPointer>
#include <QSet>

#include <memory>
#include <utility>

namespace tw {

namespace {

// How many of a group test's tests start in one turn of the event loop:
// each writes its request at once (15 to 35 µs on a busy machine), and the
// turn that starts them must leave the window its frame.
constexpr qsizetype kTestsPerTurn = 64;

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

// One card's test: no "under test" mark, the result stored as it comes.
[[nodiscard]] QCoro::Task<void> testOne(QPointer<ProxySelection> controller, ClashCore &core,
                                        QString proxyName, std::optional<QString> testUrl) {
    if (!controller)
        co_return;
    const auto target = resolveTest(*controller, proxyName, testUrl);
    if (!target)
        co_return;
    const auto &[name, url] = *target;
    QCoro::Task<Delay> asking = core.getDelay(url, name);
    const Delay result = co_await asking;
    if (controller)
        controller->setDelay(result);
}

// One test of a group test: its result goes into the batch.
[[nodiscard]] QCoro::Task<void> testInBatch(ClashCore &core, QString name, QString url,
                                            std::shared_ptr<DelayResultBatch> batch) {
    QCoro::Task<Delay> asking = core.getDelay(url, name);
    const Delay result = co_await asking;
    batch->add(result);
}

} // namespace

DelayResultBatch::DelayResultBatch(QObject *context, Store store)
    : m_context(context)
    , m_store(std::move(store)) {}

void DelayResultBatch::add(const Delay &delay) {
    m_pending.append(delay);
    if (m_posted || !m_context)
        return;
    m_posted = true;
    QMetaObject::invokeMethod(
        m_context.data(),
        [weak = weak_from_this()] {
            if (const auto self = weak.lock())
                self->flush();
        },
        Qt::QueuedConnection);
}

DelayResultBatch::~DelayResultBatch() {
    flush();
}

void DelayResultBatch::flush() {
    m_posted = false;
    if (m_pending.isEmpty())
        return;
    const QList<Delay> pending = std::exchange(m_pending, {});
    if (m_store)
        m_store(pending);
}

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
    const auto targets = controller.delayTargets(names, testUrl);
    QList<Delay> marks;
    marks.reserve(targets.size());
    for (const auto &target : targets)
        if (target)
            marks.append(Delay{target->first, target->second, 0});
    auto batch = std::make_shared<DelayResultBatch>(&controller, [guard](const QList<Delay> &done) {
        if (guard)
            guard->setDelays(done);
    });
    // Every test starts before its results are awaited: the groups below
    // only pace the waiting. The tests start a slice per turn of the event
    // loop, each slice marked as under test in one change just before its
    // requests go out, so that the window draws between slices (marking and
    // asking for thousands at once held it for several frames). A test left
    // unawaited after a failure runs on and frees itself when it ends.
    std::vector<QCoro::Task<void>> started;
    started.reserve(std::size_t(marks.size()));
    for (qsizetype first = 0; first < marks.size(); first += kTestsPerTurn) {
        if (first > 0) {
            QCoro::Task<void> turn = sleepFor(std::chrono::milliseconds(0));
            co_await turn;
            if (!guard)
                co_return;
        }
        const QList<Delay> slice = marks.mid(first, kTestsPerTurn);
        guard->setDelays(slice);
        for (const Delay &mark : slice)
            started.push_back(testInBatch(core, mark.name, mark.url, batch));
    }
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
    batch->flush();
    if (guard)
        guard->addSortNum();
}

[[nodiscard]] QCoro::Task<void> proxyDelayTest(ProxySelection &controller, ClashCore &core,
                                               QString proxyName, std::optional<QString> testUrl) {
    QCoro::Task<void> testing =
        testOne(QPointer<ProxySelection>(&controller), core, proxyName, std::move(testUrl));
    co_await testing;
}

} // namespace tw
