/*
 * Orders a group's proxies for display without changing the list passed in. Each sort first builds
 * one key per proxy, then hands proxies and keys to a shared helper that sorts positions and
 * copies the proxies out in that order. The entry point picks the sort from the requested type,
 * and filtering by group is a separate step the caller makes. No state is held between calls.
 */
#include "controller/proxy_sorter.h"

#include "system/pinyin.h"

#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

namespace tw {

namespace {

const QString kGlobal = QStringLiteral("GLOBAL");

// Usable results, then untested, then no answer.
enum class DelayClass { usable, untested, noAnswer };

// Pairs compare by class first, then by number. The fixed 0 for untested and unanswered proxies
// makes them equal within their class, so the stable sort leaves them in group order. Stored
// delays 120, none, -1, 0 therefore come out as 0, 120, none, -1.
std::pair<DelayClass, int> delayKey(const std::optional<int> &delay) {
    if (!delay)
        return {DelayClass::untested, 0};
    if (*delay < 0)
        return {DelayClass::noAnswer, 0};
    return {DelayClass::usable, *delay};
}

// Sorts indices instead of proxies, so the keys stay in place and no key is computed twice. There
// must be at least one key per proxy, since keys.at() is read for each index.
template <class Key> QList<Proxy> stableByKey(const QList<Proxy> &proxies, const QList<Key> &keys) {
    std::vector<qsizetype> order(proxies.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&keys](qsizetype a, qsizetype b) { return keys.at(a) < keys.at(b); });
    QList<Proxy> out;
    out.reserve(proxies.size());
    for (qsizetype i : order)
        out.append(proxies.at(i));
    return out;
}

} // namespace

bool ProxySorter::isGlobalGroup(const QString &groupName) {
    return groupName == kGlobal || groupName.toUpper().contains(kGlobal);
}

bool ProxySorter::isDirectOrReject(const QString &proxyName) {
    return proxyName == QLatin1String("DIRECT") || proxyName == QLatin1String("REJECT");
}

QList<Proxy> ProxySorter::visibleProxies(const QList<Proxy> &proxies,
                                         const std::optional<QString> &currentGroupName) {
    if (!currentGroupName || !isGlobalGroup(*currentGroupName))
        return proxies;
    QList<Proxy> out;
    out.reserve(proxies.size());
    for (const Proxy &proxy : proxies)
        if (!isDirectOrReject(proxy.name))
            out.append(proxy);
    return out;
}

QList<Proxy> ProxySorter::sortByDelay(const QList<Proxy> &proxies,
                                      const QList<std::optional<int>> &delays) {
    QList<std::pair<DelayClass, int>> keys;
    keys.reserve(proxies.size());
    for (qsizetype i = 0; i < proxies.size(); ++i)
        keys.append(delayKey(i < delays.size() ? delays.at(i) : std::nullopt));
    return stableByKey(proxies, keys);
}

QString ProxySorter::nameKey(const QString &proxyName) {
    // Lower-casing comes after the conversion, so names that differ only in case get equal keys
    // and keep their group order.
    return other::getPinyin(proxyName).toLower();
}

QList<Proxy> ProxySorter::sortByName(const QList<Proxy> &proxies) {
    QList<QString> keys;
    keys.reserve(proxies.size());
    for (const Proxy &proxy : proxies)
        keys.append(nameKey(proxy.name));
    return stableByKey(proxies, keys);
}

QList<Proxy> ProxySorter::sorted(ProxiesSortType sortType, const QList<Proxy> &proxies,
                                 const QList<std::optional<int>> &delays) {
    switch (sortType) {
    case ProxiesSortType::none:
        return proxies;
    case ProxiesSortType::delay:
        return sortByDelay(proxies, delays);
    case ProxiesSortType::name:
        return sortByName(proxies);
    }
    return proxies;
}

} // namespace tw
