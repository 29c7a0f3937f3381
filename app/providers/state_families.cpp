/*
 * Defines families of computed states: each member is given a function that builds the state for
 * one key, such as a group name, a proxy or a page. The functions capture the slices and derived
 * states they read, and some capture another family and watch its state for a related key. A
 * delay, for example, goes from the query through the test URL and the proxy card to one entry of
 * the delay data source.
 */
#include "providers/state_families.h"

#include "providers/delay_data_source.h"
#include "providers/derived_rules.h"
#include "providers/derived_states.h"
#include "providers/runtime_notifiers.h"
#include "providers/settings_notifiers.h"

namespace tw {

namespace {

using reactive::Computed;
using reactive::Scope;

// Lets callers name only the result type while the lambda's type is deduced.
template <class T, class Fn>
std::shared_ptr<Computed<T>> derive(const std::shared_ptr<reactive::Context> &context, Fn fn) {
    return Computed<T>::create(context, std::move(fn));
}

std::optional<Group> groupNamed(const QList<Group> &groups, const QString &name) {
    return getGroup(groups, name);
}

} // namespace

// Later initialisers copy earlier members: the selected name needs the proxy name family, the
// delay needs the test URL and card families, and the description needs the card family. Members
// are initialised in the order the class declares them, so that order must keep the copied ones
// first.
StateFamilies::StateFamilies(const RuntimeStates &runtime, const SettingsStates &settings,
                             const DerivedStates &derived)
    : m_proxyName([context = runtime.record->context(),
                   selectedMap = derived.selectedMapHandle()](const QString &groupName) {
        return derive<std::optional<QString>>(context, [=](Scope &s) {
            return s.select(*selectedMap, [groupName](const SelectedMap &map) {
                // find gives a pointer into the map, null for a group without a choice. The name
                // is copied out here so that no pointer leaves the projection.
                const QString *choice = map.find(groupName);
                return choice ? std::optional<QString>(*choice) : std::nullopt;
            });
        });
    })
    , m_selectedProxyName([context = runtime.record->context(), groups = runtime.groups,
                           proxyName = m_proxyName](const QString &groupName) {
        return derive<std::optional<QString>>(context, [=](Scope &s) -> std::optional<QString> {
            const std::optional<Group> group =
                s.select(*groups, [groupName](const QList<Group> &all) {
                    return groupNamed(all, groupName);
                });
            if (!group)
                return std::nullopt;
            // A group without a recorded choice passes an empty string, leaving the group to
            // decide which name counts as selected.
            return group->getCurrentSelectedName(s.watch(proxyName(groupName)).value_or(QString()));
        });
    })
    , m_realTestUrl([context = runtime.record->context(),
                     app = settings.appSetting](const std::optional<QString> &testUrl) {
        return derive<QString>(context, [=](Scope &s) {
            // A missing and an empty URL are treated alike; only then is the app setting read.
            if (testUrl && !testUrl->isEmpty())
                return *testUrl;
            return s.select(*app, [](const AppSettingProps &a) { return a.testUrl; });
        });
    })
    , m_proxyCardState([context = runtime.record->context(), groups = runtime.groups,
                        selectedMap = derived.selectedMapHandle()](const QString &proxyName) {
        return derive<ProxyCardState>(context, [=](Scope &s) {
            // Both inputs are watched whole, so a change in another group also reruns this. An
            // equal card is not announced.
            return rules::resolveProxyCard(proxyName, s.watch(*groups), s.watch(*selectedMap));
        });
    })
    , m_delay([context = runtime.record->context(), delays = runtime.delayDataSource,
               realTestUrl = m_realTestUrl, cardState = m_proxyCardState](const DelayQuery &query) {
        return derive<std::optional<int>>(context, [=](Scope &s) {
            // The URL is settled in two steps: the query's own or the app's first, then the rule
            // weighs it against the card's URL. The delay is looked up under the card's proxy
            // name, not the queried one.
            const QString appUrl = s.watch(realTestUrl(query.testUrl));
            const ProxyCardState card = s.watch(cardState(query.proxyName));
            const QString url = rules::realTestUrl(card.testUrl, appUrl);
            return s.watch(delays->entry(url, card.proxyName));
        });
    })
    , m_proxyGroupSelectorState(
          [context = runtime.record->context(), currentGroups = derived.currentGroupsHandle(),
           style = settings.proxiesStyleSetting, sortNum = runtime.sortNum,
           columns = derived.proxiesColumnsHandle()](const QString &groupName) {
              return derive<ProxyGroupSelectorState>(context, [=](Scope &s) {
                  // Searches the groups of the current engine mode, not the full list, so a group
                  // that the mode leaves out counts as missing and gets the fallback values below.
                  const std::optional<Group> group =
                      s.select(*currentGroups, [groupName](const GroupsState &g) {
                          return groupNamed(g.value, groupName);
                      });
                  // Sort type and card type are compared as a pair, so a new layout does not
                  // arrive here; it acts through the column count.
                  const auto kinds = s.select(*style, [](const ProxiesStyle &p) {
                      return VM2<ProxiesSortType, ProxyCardType>{p.sortType, p.cardType};
                  });
                  ProxyGroupSelectorState state;
                  state.testUrl = group ? group->testUrl : std::nullopt;
                  state.proxiesSortType = kinds.a;
                  state.proxyCardType = kinds.b;
                  // Carrying the counter makes the state differ after each raise, so watchers are
                  // told even when the proxies are the same.
                  state.sortNum = s.watch(*sortNum);
                  // A missing group gives Selector, no proxies and no test URL, so a view can
                  // still be drawn from the state.
                  state.groupType = group ? group->type : GroupType::Selector;
                  state.proxies = group ? group->all : QList<Proxy>();
                  state.columns = s.watch(*columns);
                  return state;
              });
          })
    , m_isCurrentPage([context = runtime.record->context(),
                       pageLabel = runtime.currentPageLabel](const PageLabel &label) {
        return derive<bool>(context, [=](Scope &s) {
            // When the page changes from tools to another, only the states of those two labels get
            // a new result; the rest stay false.
            return s.select(*pageLabel,
                            [label](const PageLabel &current) { return current == label; });
        });
    })
    , m_hotKeyAction([context = runtime.record->context(),
                      actions = settings.hotKeyActions](const HotAction &action) {
        return derive<HotKeyAction>(context, [=](Scope &s) {
            // Projects the entry for one action, so editing another action's hot key leaves this
            // state alone.
            return s.select(*actions, [action](const QList<HotKeyAction> &all) {
                return rules::hotKeyActionFor(all, action);
            });
        });
    })
    , m_proxyDesc([context = runtime.record->context(), groups = runtime.groups,
                   cardState = m_proxyCardState](const Proxy &proxy) {
        return derive<QString>(context, [=](Scope &s) {
            // An ordinary proxy is described by its type alone, without reading the groups.
            if (!rules::isGroupTypeName(proxy.type))
                return proxy.type;
            const bool isGroup = s.select(*groups, [name = proxy.name](const QList<Group> &all) {
                return getGroup(all, name).has_value();
            });
            // A group type name is not enough: when no group has this name, the plain type is
            // returned as well. Otherwise the description adds the proxy name that the card state
            // resolves for the group.
            if (!isGroup)
                return proxy.type;
            return rules::groupDescription(proxy.type, s.watch(cardState(proxy.name)).proxyName);
        });
    }) {}

} // namespace tw
