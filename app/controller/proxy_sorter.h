#pragma once

// The order in which a group's proxies are shown. Pure functions: safe on
// worker threads.
//
// Both orders are stable sorts by a key, so equal keys keep the group's own
// order:
//   by delay: usable results first, fastest first (0, a test under way,
//             before everything); then untested proxies; then proxies whose
//             test got no answer;
//   by name:  the lower-cased pinyin of the name's first character ("香港 01"
//             sorts as "xiang", "HK-01" as "h"), compared by code unit; an
//             empty name first.

#include "enum/enums.h"
#include "models/clash_runtime.h"

#include <QList>
#include <QString>

#include <optional>

namespace tw {

class ProxySorter {
public:
    // "GLOBAL", or a name that contains "GLOBAL" once upper-cased.
    static bool isGlobalGroup(const QString &groupName);
    // The two proxies a global group never keeps as its choice.
    static bool isDirectOrReject(const QString &proxyName);

    // The proxies without DIRECT and REJECT when the current group is a global
    // one, else all of them.
    static QList<Proxy> visibleProxies(const QList<Proxy> &proxies,
                                       const std::optional<QString> &currentGroupName);

    // `delays[i]` is the stored delay of `proxies[i]`.
    static QList<Proxy> sortByDelay(const QList<Proxy> &proxies,
                                    const QList<std::optional<int>> &delays);
    static QList<Proxy> sortByName(const QList<Proxy> &proxies);
    static QString nameKey(const QString &proxyName);

    // The order `sortType` asks for (none: unchanged).
    static QList<Proxy> sorted(ProxiesSortType sortType, const QList<Proxy> &proxies,
                               const QList<std::optional<int>> &delays);
};

} // namespace tw
