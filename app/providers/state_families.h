#pragma once

// The 9 parameterised states. Asking with equal parameters gives the same
// member while someone holds the returned handle; it goes with its last
// holder. Hold a member for as long as you watch it.

#include "models/clash_runtime.h"
#include "models/config.h"
#include "models/view_state.h"
#include "reactive/computed.h"
#include "reactive/family.h"

#include <memory>
#include <optional>

namespace tw {

struct RuntimeStates;
struct SettingsStates;
class DerivedStates;

// The parameters of a delay member.
struct DelayQuery {
    QString proxyName;
    std::optional<QString> testUrl;
    TW_RECORD(DelayQuery)
    static auto fields() {
        return std::tuple{field("proxyName", &DelayQuery::proxyName),
                          field("testUrl", &DelayQuery::testUrl)};
    }
};

class StateFamilies {
public:
    template <class T> using Member = std::shared_ptr<reactive::Computed<T>>;

    StateFamilies(const RuntimeStates &runtime, const SettingsStates &settings,
                  const DerivedStates &derived);

    // The current profile's stored choice for the group, none without one.
    Member<std::optional<QString>> getProxyName(const QString &groupName) const {
        return m_proxyName(groupName);
    }
    // The member shown as chosen in a group of the whole list (not only the
    // groups of the current mode); none when no group has that name.
    Member<std::optional<QString>> getSelectedProxyName(const QString &groupName) const {
        return m_selectedProxyName(groupName);
    }
    // The given test URL when set and not empty, else the application's.
    Member<QString> getRealTestUrl(const std::optional<QString> &testUrl = std::nullopt) const {
        return m_realTestUrl(testUrl);
    }
    // The member finally used behind a proxy name, with its group's test URL.
    Member<ProxyCardState> getProxyCardState(const QString &proxyName) const {
        return m_proxyCardState(proxyName);
    }
    // The stored delay of what a proxy card finally uses: changes only when
    // that one entry does.
    Member<std::optional<int>>
    getDelay(const QString &proxyName, const std::optional<QString> &testUrl = std::nullopt) const {
        return m_delay(DelayQuery{proxyName, testUrl});
    }
    // One group of the current mode as the proxies page shows it.
    Member<ProxyGroupSelectorState> proxyGroupSelectorState(const QString &groupName) const {
        return m_proxyGroupSelectorState(groupName);
    }
    Member<bool> isCurrentPage(PageLabel pageLabel) const { return m_isCurrentPage(pageLabel); }
    Member<HotKeyAction> getHotKeyAction(HotAction hotAction) const {
        return m_hotKeyAction(hotAction);
    }
    // "Selector(Node A)" for a member that is a group, else its type.
    Member<QString> getProxyDesc(const Proxy &proxy) const { return m_proxyDesc(proxy); }

private:
    template <class K, class T> using F = reactive::Family<K, reactive::Computed<T>>;

    F<QString, std::optional<QString>> m_proxyName;
    F<QString, std::optional<QString>> m_selectedProxyName;
    F<std::optional<QString>, QString> m_realTestUrl;
    F<QString, ProxyCardState> m_proxyCardState;
    F<DelayQuery, std::optional<int>> m_delay;
    F<QString, ProxyGroupSelectorState> m_proxyGroupSelectorState;
    F<PageLabel, bool> m_isCurrentPage;
    F<HotAction, HotKeyAction> m_hotKeyAction;
    F<Proxy, QString> m_proxyDesc;
};

} // namespace tw
