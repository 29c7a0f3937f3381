#pragma once

// Proxy choices, groups, providers, delays and the display order of a
// group's proxies.
//
// A global group (named "GLOBAL", or containing "GLOBAL" once upper-cased)
// never keeps "DIRECT" or "REJECT" as its choice: whenever such a choice
// would be recorded or sent, the group's first other proxy takes its place;
// a group without another proxy keeps the choice.

#include "models/clash_runtime.h"
#include "models/view_state.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tw {

class AddressCheck;
class ControllerRuntime;
class SettingsSaver;

class ProxySelection : public QObject {
    Q_OBJECT
public:
    // Lists up to this long are sorted on the UI thread, longer ones on a worker.
    static constexpr qsizetype kInlineSortLimit = 200;

    ProxySelection(ControllerRuntime &runtime, AddressCheck &addressCheck, SettingsSaver &saver,
                   QObject *parent);

    // Sends the choice to the engine (a non-empty answer is logged), closes
    // the open connections when the settings ask, bumps the check-IP
    // counter. A failure of the request reaches the caller.
    [[nodiscard]] QCoro::Task<void> changeProxy(QString groupName, QString proxyName);
    // Debounced changeProxy, then updateGroups.
    void changeProxyDebounce(const QString &groupName, const QString &proxyName);
    // Records the choice in the current profile at once.
    void updateCurrentSelectedMap(const QString &groupName, const QString &proxyName);
    // Corrects the first global group's DIRECT or REJECT choice and saves
    // the settings.
    [[nodiscard]] QCoro::Task<void> checkAndFixGlobalProxy();
    QString getSelectedProxyName(const QString &groupName) const;

    // The proxies in display order (ProxiesStyle::sortType). Without DIRECT
    // and REJECT when the current group is a global one.
    [[nodiscard]] QCoro::Task<QList<Proxy>>
    getSortProxies(QList<Proxy> proxies, std::optional<QString> testUrl = std::nullopt);
    // The stored delay of each proxy as its card shows it.
    QList<std::optional<int>> delaysOf(const QList<Proxy> &proxies,
                                       const std::optional<QString> &testUrl) const;

    void setDelay(const Delay &delay);
    // Records results in order, told as one change.
    void setDelays(const QList<Delay> &delays);
    // What each name's test measures, in order: the member finally used and
    // the URL of its group (else `testUrl`, else the app's); none for a name
    // that resolves to nothing. Reads the groups and the choices once.
    QList<std::optional<std::pair<QString, QString>>>
    delayTargets(const QList<QString> &names, const std::optional<QString> &testUrl) const;
    // The counter's value before the increment.
    int addSortNum();
    ProxyCardState getProxyCardState(const QString &proxyName) const;
    QString getRealTestUrl(const std::optional<QString> &testUrl) const;

    // Reads the groups from the engine (three asks while the answer is
    // empty). A failure keeps the previous groups and adds an error entry
    // to the in-app log; it never reaches the caller.
    [[nodiscard]] QCoro::Task<void> updateGroups();
    void updateGroupsDebounce();
    // A failure reaches the caller.
    [[nodiscard]] QCoro::Task<void> updateProviders();

    // Tests every distinct proxy of `proxies` at once (controller/delay_test.h).
    [[nodiscard]] QCoro::Task<void> delayTest(QList<Proxy> proxies, std::optional<QString> testUrl);
    // One card's test.
    [[nodiscard]] QCoro::Task<void> proxyDelayTest(QString proxyName,
                                                   std::optional<QString> testUrl);

    QList<Group> getCurrentGroups() const;
    std::optional<QString> getCurrentGroupName() const;
    void updateCurrentGroupName(const QString &groupName);

private:
    [[nodiscard]] QCoro::Task<void> runDebouncedChange(QString groupName, QString proxyName);
    void storeChoice(const QString &groupName, const QString &proxyName);

    ControllerRuntime &m_runtime;
    AddressCheck &m_addressCheck;
    SettingsSaver &m_saver;
};

} // namespace tw
