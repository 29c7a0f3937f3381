#pragma once

// The 17 derived states: what the proxy, tray and engine managers watch and
// the view states of the home shell, the proxies, profiles and start button.
// Each is computed when first read and again only when an input it watches
// changed (whole, or through the projection named below); an equal result
// tells nobody.

#include "models/core_state.h"
#include "models/view_state.h"
#include "reactive/computed.h"

#include <memory>
#include <optional>

namespace tw {

struct RuntimeStates;
struct SettingsStates;

template <class T> using Derived = reactive::Computed<T>;
using SelectedMap = OrderedMap<QString, QString>;

class DerivedStates {
public:
    DerivedStates(const RuntimeStates &runtime, const SettingsStates &settings);

    // run time (projection: running), network settings (projection: system
    // proxy and bypass list), engine settings (projection: mixed port)
    Derived<ProxyState> &proxyState() { return *m_proxyState; }
    // run time (projection: running); network, engine and app settings,
    // groups, brightness and the selected map whole
    Derived<TrayState> &trayState() { return *m_trayState; }
    // VPN settings, current profile, app settings; the bypass list is always
    // empty here (only the first core state carries it, see EngineParams)
    Derived<CoreState> &coreState() { return *m_coreState; }
    Derived<ClashConfigState> &clashConfigState() { return *m_clashConfigState; }
    Derived<std::optional<Profile>> &currentProfile() { return *m_currentProfile; }
    Derived<SelectedMap> &selectedMap() { return *m_selectedMap; }
    Derived<GroupsState> &currentGroupsState() { return *m_currentGroupsState; }
    Derived<GroupNamesState> &groupNamesState() { return *m_groupNamesState; }
    Derived<ProxiesSelectorState> &proxiesSelectorState() { return *m_proxiesSelectorState; }
    Derived<NavigationItemsState> &navigationsState() { return *m_navigationsState; }
    Derived<NavigationItemsState> &currentNavigationsState() { return *m_currentNavigationsState; }
    // Watches the view mode, so crossing 600 or 840 updates it.
    Derived<HomeState> &homeState() { return *m_homeState; }
    Derived<MoreToolsSelectorState> &moreToolsSelectorState() { return *m_moreToolsSelectorState; }
    Derived<bool> &isMobileToolsPage() { return *m_isMobileToolsPage; }
    Derived<int> &getProxiesColumns() { return *m_proxiesColumns; }
    Derived<ProfilesSelectorState> &profilesSelectorState() { return *m_profilesSelectorState; }
    Derived<StartButtonSelectorState> &startButtonSelectorState() {
        return *m_startButtonSelectorState;
    }

    // Handles for states built on these (families).
    std::shared_ptr<Derived<SelectedMap>> selectedMapHandle() const { return m_selectedMap; }
    std::shared_ptr<Derived<GroupsState>> currentGroupsHandle() const {
        return m_currentGroupsState;
    }
    std::shared_ptr<Derived<int>> proxiesColumnsHandle() const { return m_proxiesColumns; }

private:
    std::shared_ptr<Derived<ProxyState>> m_proxyState;
    std::shared_ptr<Derived<TrayState>> m_trayState;
    std::shared_ptr<Derived<CoreState>> m_coreState;
    std::shared_ptr<Derived<ClashConfigState>> m_clashConfigState;
    std::shared_ptr<Derived<std::optional<Profile>>> m_currentProfile;
    std::shared_ptr<Derived<SelectedMap>> m_selectedMap;
    std::shared_ptr<Derived<GroupsState>> m_currentGroupsState;
    std::shared_ptr<Derived<GroupNamesState>> m_groupNamesState;
    std::shared_ptr<Derived<ProxiesSelectorState>> m_proxiesSelectorState;
    std::shared_ptr<Derived<NavigationItemsState>> m_navigationsState;
    std::shared_ptr<Derived<NavigationItemsState>> m_currentNavigationsState;
    std::shared_ptr<Derived<HomeState>> m_homeState;
    std::shared_ptr<Derived<MoreToolsSelectorState>> m_moreToolsSelectorState;
    std::shared_ptr<Derived<bool>> m_isMobileToolsPage;
    std::shared_ptr<Derived<int>> m_proxiesColumns;
    std::shared_ptr<Derived<ProfilesSelectorState>> m_profilesSelectorState;
    std::shared_ptr<Derived<StartButtonSelectorState>> m_startButtonSelectorState;
};

} // namespace tw
