/*
 * Keeps proxy choices in step between the current profile in the store and the engine, and reads
 * groups, providers and delays for display. Recording and sending are separate steps: storeChoice
 * writes the profile, changeProxy talks to the engine, and the debounced path sends first and then
 * reads the groups again. Choices pass through one correction for global groups, found in
 * updateCurrentSelectedMap. Coroutines and delayed callbacks hold a QPointer to this object and
 * test it before touching members again, because it may be destroyed while they wait.
 */
#include "controller/proxy_selection.h"

#include "clash/clash_core.h"
#include "common/async_utils.h"
#include "common/debouncer.h"
#include "common/error_text.h"
#include "controller/address_check.h"
#include "controller/controller_runtime.h"
#include "controller/delay_test.h"
#include "controller/proxy_sorter.h"
#include "controller/settings_saver.h"
#include "log/common_print.h"
#include "log/spawn_logged.h"
#include "models/core.h"
#include "models/log.h"
#include "providers/app_store.h"
#include "providers/delay_data_source.h"
#include "providers/derived_rules.h"
#include "providers/derived_states.h"
#include "providers/state_families.h"

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace tw {

ProxySelection::ProxySelection(ControllerRuntime &runtime, AddressCheck &addressCheck,
                               SettingsSaver &saver, QObject *parent)
    : QObject(parent)
    , m_runtime(runtime)
    , m_addressCheck(addressCheck)
    , m_saver(saver) {}

QString ProxySelection::getSelectedProxyName(const QString &groupName) const {
    return m_runtime.deps().store.families().getSelectedProxyName(groupName)->get().value_or(
        QString());
}

// Edits a copy of the current profile and hands it back to the store. Without a current profile
// nothing is recorded, and an unchanged choice returns early so that the store is not written for
// nothing.
void ProxySelection::storeChoice(const QString &groupName, const QString &proxyName) {
    AppStore &store = m_runtime.deps().store;
    std::optional<Profile> profile = store.derived().currentProfile().get();
    if (!profile)
        return;
    const QString *stored = profile->selectedMap.find(groupName);
    if (stored && *stored == proxyName)
        return;
    profile->selectedMap.insert(groupName, proxyName);
    store.profiles().setProfile(*profile);
}

// For a global group with the members DIRECT, REJECT, A, B, a choice of DIRECT records A and
// schedules sending A. Other choices are recorded as given and not sent from here.
void ProxySelection::updateCurrentSelectedMap(const QString &groupName, const QString &proxyName) {
    if (ProxySorter::isGlobalGroup(groupName) && ProxySorter::isDirectOrReject(proxyName)) {
        const std::optional<Group> group =
            getGroup(m_runtime.deps().store.appState().groups, groupName);
        // An unknown group gives an empty list, so the loop finds no replacement and the given
        // name is stored below.
        const QList<Proxy> members = group ? group->all : QList<Proxy>();
        for (const Proxy &member : members) {
            if (ProxySorter::isDirectOrReject(member.name))
                continue;
            storeChoice(groupName, member.name);
            // The engine still has to learn of the replacement. Sending it cannot come back to
            // this branch, because the name passed on is neither DIRECT nor REJECT.
            m_runtime.afterFrame(
                QStringLiteral("sending the corrected choice of %1").arg(groupName),
                [self = QPointer<ProxySelection>(this), groupName, name = member.name] {
                    if (self)
                        self->m_runtime.spawn(
                            self->changeProxy(groupName, name),
                            QStringLiteral("sending the choice of %1").arg(groupName));
                });
            return;
        }
    }
    storeChoice(groupName, proxyName);
}

// Records nothing for an ordinary choice; a caller that wants it kept must also call
// updateCurrentSelectedMap. Only DIRECT or REJECT for a global group goes through the correction
// first.
QCoro::Task<void> ProxySelection::changeProxy(QString groupName, QString proxyName) {
    QPointer<ProxySelection> self(this);
    if (ProxySorter::isGlobalGroup(groupName) && ProxySorter::isDirectOrReject(proxyName)) {
        updateCurrentSelectedMap(groupName, proxyName);
        // The correction may have stored another name, so the choice is read back and the engine
        // is sent what the store holds.
        proxyName = getSelectedProxyName(groupName);
    }
    const ControllerDeps &deps = m_runtime.deps();
    const ChangeProxyParams params{groupName, proxyName};
    QCoro::Task<QString> change = deps.core.changeProxy(params);
    const QString answer = co_await change;
    // Members and the references taken from them may be used again only after this test.
    if (!self)
        co_return;
    // A refusal is only logged: closing connections and the new address check follow in either
    // case.
    if (!answer.isEmpty())
        commonPrint().log(QStringLiteral("The engine did not take %1 for group %2: %3")
                              .arg(proxyName, groupName, answer));
    if (deps.store.config().appSetting.closeConnections)
        deps.core.closeConnections();
    m_addressCheck.addCheckIpNumDebounce();
}

// The groups are read only after the engine has answered, so that they can reflect the new choice.
// If changeProxy throws, the reading is skipped.
QCoro::Task<void> ProxySelection::runDebouncedChange(QString groupName, QString proxyName) {
    QPointer<ProxySelection> self(this);
    QCoro::Task<void> change = changeProxy(groupName, proxyName);
    co_await change;
    if (!self)
        co_return;
    QCoro::Task<void> groups = updateGroups();
    co_await groups;
}

void ProxySelection::changeProxyDebounce(const QString &groupName, const QString &proxyName) {
    QString name = proxyName;
    // The correction is made at once and not after the delay, so the profile already holds the
    // replacement while the request waits. An ordinary choice is not recorded here.
    if (ProxySorter::isGlobalGroup(groupName) && ProxySorter::isDirectOrReject(proxyName)) {
        updateCurrentSelectedMap(groupName, proxyName);
        name = getSelectedProxyName(groupName);
    }
    m_runtime.deps().debouncer.call(
        DebounceTag::changeProxy,
        [self = QPointer<ProxySelection>(this), groupName, name] {
            if (self)
                self->m_runtime.spawn(self->runDebouncedChange(groupName, name),
                                      QStringLiteral("sending the choice of %1").arg(groupName));
        },
        m_runtime.deps().timing.debounce);
}

QCoro::Task<void> ProxySelection::checkAndFixGlobalProxy() {
    QPointer<ProxySelection> self(this);
    AppStore &store = m_runtime.deps().store;
    if (!store.derived().currentProfile().get())
        co_return;
    // Only the first global group in the list is looked at, even if several names match.
    std::optional<Group> global;
    for (const Group &group : store.appState().groups)
        if (ProxySorter::isGlobalGroup(group.name)) {
            global = group;
            break;
        }
    if (!global || !ProxySorter::isDirectOrReject(getSelectedProxyName(global->name)))
        co_return;
    for (const Proxy &member : global->all) {
        if (ProxySorter::isDirectOrReject(member.name))
            continue;
        // Recorded before it is sent, because changeProxy does not store an ordinary name. The
        // first suitable member ends the function; if there is none, nothing is sent or saved.
        updateCurrentSelectedMap(global->name, member.name);
        QCoro::Task<void> change = changeProxy(global->name, member.name);
        co_await change;
        if (!self)
            co_return;
        QCoro::Task<bool> save = m_saver.savePreferences();
        co_await save;
        co_return;
    }
}

// The result has one entry for each proxy at the same index, empty where no delay is known;
// sorting relies on this pairing.
QList<std::optional<int>> ProxySelection::delaysOf(const QList<Proxy> &proxies,
                                                   const std::optional<QString> &testUrl) const {
    AppStore &store = m_runtime.deps().store;
    const QString url = rules::realTestUrl(testUrl, store.config().appSetting.testUrl);
    // The groups alone: the whole run-time record would first rebuild the
    // delay map, thousands of entries after a group test.
    const QList<Group> &groups = store.groups().get();
    const SelectedMap &selected = store.derived().selectedMap().get();
    DelayDataSource &delays = store.delayDataSource();
    QList<std::optional<int>> out;
    out.reserve(proxies.size());
    for (const Proxy &proxy : proxies) {
        const ProxyCardState card = rules::resolveProxyCard(proxy.name, groups, selected);
        // A card that stands for a group is looked up by the proxy it resolves to, under the
        // card's own test URL if it has one, else under the URL worked out above.
        out.append(delays.value(rules::realTestUrl(card.testUrl, url), card.proxyName));
    }
    return out;
}

QCoro::Task<QList<Proxy>> ProxySelection::getSortProxies(QList<Proxy> proxies,
                                                         std::optional<QString> testUrl) {
    AppStore &store = m_runtime.deps().store;
    // Hiding comes before the sort type is examined, so an unsorted list is filtered too.
    const QList<Proxy> visible = ProxySorter::visibleProxies(proxies, getCurrentGroupName());
    const ProxiesSortType sortType = store.config().proxiesStyle.sortType;
    if (sortType == ProxiesSortType::none)
        co_return visible;
    // Delays are collected here because they come from the store, which the worker must not read.
    // Other sort types pass an empty list.
    const QList<std::optional<int>> delays = sortType == ProxiesSortType::delay
                                                 ? delaysOf(visible, testUrl)
                                                 : QList<std::optional<int>>();
    // The limit is inclusive: 200 visible proxies are sorted right here, 201 go to a worker.
    // Hidden ones do not count.
    if (visible.size() <= kInlineSortLimit)
        co_return ProxySorter::sorted(sortType, visible, delays);
    // Everything is captured by value, so the sort does not depend on this object staying alive.
    auto work = [sortType, visible, delays] {
        return ProxySorter::sorted(sortType, visible, delays);
    };
    auto future = QtConcurrent::run(work);
    QList<Proxy> sorted = co_await future;
    co_return sorted;
}

void ProxySelection::setDelay(const Delay &delay) {
    m_runtime.deps().store.delayDataSource().setDelay(delay);
}

void ProxySelection::setDelays(const QList<Delay> &delays) {
    m_runtime.deps().store.delayDataSource().setDelays(delays);
}

QList<std::optional<std::pair<QString, QString>>>
ProxySelection::delayTargets(const QList<QString> &names,
                             const std::optional<QString> &testUrl) const {
    AppStore &store = m_runtime.deps().store;
    const QString url = rules::realTestUrl(testUrl, store.config().appSetting.testUrl);
    const QList<Group> &groups = store.groups().get();
    const SelectedMap &selected = store.derived().selectedMap().get();
    QList<std::optional<std::pair<QString, QString>>> out;
    out.reserve(names.size());
    for (const QString &name : names) {
        const ProxyCardState card = rules::resolveProxyCard(name, groups, selected);
        // An empty entry takes the place of an unresolved name, so that later results keep the
        // index of their name.
        if (card.proxyName.isEmpty())
            out.append(std::nullopt);
        else
            out.append(std::pair{card.proxyName, rules::realTestUrl(card.testUrl, url)});
    }
    return out;
}

int ProxySelection::addSortNum() {
    return m_runtime.deps().store.sortNum().add();
}

ProxyCardState ProxySelection::getProxyCardState(const QString &proxyName) const {
    return m_runtime.deps().store.families().getProxyCardState(proxyName)->get();
}

QString ProxySelection::getRealTestUrl(const std::optional<QString> &testUrl) const {
    return m_runtime.deps().store.families().getRealTestUrl(testUrl)->get();
}

// An answer that retry returns empty is stored like any other and clears the groups; only an
// exception leaves the earlier ones in place.
QCoro::Task<void> ProxySelection::updateGroups() {
    QPointer<ProxySelection> self(this);
    ClashCore &core = m_runtime.deps().core;
    std::exception_ptr failure;
    try {
        auto ask = [&core] { return core.getProxiesGroups(); };
        auto isEmpty = [](const QList<Group> &groups) { return groups.isEmpty(); };
        QCoro::Task<QList<Group>> pending = retry(ask, isEmpty);
        const QList<Group> groups = co_await pending;
        if (!self)
            co_return;
        m_runtime.deps().store.groups().set(groups);
        co_return;
    } catch (...) {
        // The exception is kept so that the log entry can be written below, after the object is
        // known to be alive. Nothing is rethrown.
        failure = std::current_exception();
    }
    if (self)
        m_runtime.deps().store.logs().addLog(
            Log(LogLevel::error, QStringLiteral("更新代理组失败: ") + describeError(failure)));
}

void ProxySelection::updateGroupsDebounce() {
    m_runtime.deps().debouncer.call(
        DebounceTag::updateGroups,
        [self = QPointer<ProxySelection>(this)] {
            if (self)
                self->m_runtime.spawn(self->updateGroups(),
                                      QStringLiteral("reading the proxy groups"));
        },
        m_runtime.deps().timing.debounce);
}

QCoro::Task<void> ProxySelection::updateProviders() {
    QPointer<ProxySelection> self(this);
    QCoro::Task<QList<ExternalProvider>> asking = m_runtime.deps().core.getExternalProviders();
    const QList<ExternalProvider> providers = co_await asking;
    // The list is replaced only after a successful answer, since an exception leaves the coroutine
    // before this point.
    if (self)
        m_runtime.deps().store.providers().set(providers);
}

QList<Group> ProxySelection::getCurrentGroups() const {
    return m_runtime.deps().store.derived().currentGroupsState().get().value;
}

// Empty both when there is no current profile and when the profile has no group name yet.
std::optional<QString> ProxySelection::getCurrentGroupName() const {
    const std::optional<Profile> profile = m_runtime.deps().store.derived().currentProfile().get();
    return profile ? profile->currentGroupName : std::nullopt;
}

void ProxySelection::updateCurrentGroupName(const QString &groupName) {
    AppStore &store = m_runtime.deps().store;
    std::optional<Profile> profile = store.derived().currentProfile().get();
    // A profile without a group name differs from every string, so even an empty name is stored
    // the first time.
    if (!profile || profile->currentGroupName == groupName)
        return;
    profile->currentGroupName = groupName;
    store.profiles().setProfile(*profile);
}

QCoro::Task<void> ProxySelection::delayTest(QList<Proxy> proxies, std::optional<QString> testUrl) {
    // The tw:: prefix is needed because the member of the same name hides the free function. This
    // is no coroutine itself; it just hands on the task.
    return tw::delayTest(*this, m_runtime.deps().core, std::move(proxies), std::move(testUrl));
}

QCoro::Task<void> ProxySelection::proxyDelayTest(QString proxyName,
                                                 std::optional<QString> testUrl) {
    return tw::proxyDelayTest(*this, m_runtime.deps().core, std::move(proxyName),
                              std::move(testUrl));
}

} // namespace tw
