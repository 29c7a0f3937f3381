#pragma once

// The engine and the state: the engine's events go into the state (log
// lines, with a transient message for an error's text; delay results, the
// groups refreshed 5 s after the last of a burst; new connections; loaded
// providers, read again and the groups refreshed), and the state goes to the
// engine (a new current profile is applied, a changed core state is sent, a
// changed engine configuration is sent as a patch 600 ms after the last
// change). The engine link's own troubles become messages: a broken link
// also restarts the engine.

#include "clash/clash_message.h"
#include "providers/derived_states.h"
#include "providers/runtime_notifiers.h"
#include "providers/settings_notifiers.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>

namespace tw {

class AppOps;
class ClashCore;
class ClashService;
class ConfigApplier;
class Debouncer;
class ProfileOps;
class ProxySelection;
class RunControl;

class ClashManager : public QObject, public AppMessageListener {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDelayQuiet{5000};

    // Everything it reaches; each must outlive the manager.
    struct Parts {
        // The state it follows: a new current profile is applied, the core
        // state and the engine configuration are sent to the engine.
        CurrentProfileId &currentProfileId;
        Derived<CoreState> &coreState;
        Derived<ClashConfigState> &clashConfigState;
        // The state it feeds: the engine's requests and loaded providers.
        Requests &requests;
        Providers &providers;
        // The controller's parts the engine's events go to: log lines,
        // delays and the groups, the profile's apply, the configuration's
        // patch, the restart after a broken link.
        AppOps &appOps;
        ProxySelection &proxySelection;
        ProfileOps &profileOps;
        ConfigApplier &applier;
        RunControl &runControl;
        // The engine's events, its requests, and the wait after a burst of delays.
        ClashMessage &messages;
        ClashCore &core;
        Debouncer &debouncer;
        // A transient message (AppUi::showNotifier).
        std::function<void(const QString &text)> showNotifier;
        // None: the engine is not reached through a ClashService (tests).
        ClashService *link = nullptr;
    };

    explicit ClashManager(Parts parts, QObject *parent = nullptr);
    ~ClashManager() override;

    void onLog(const Log &log) override;
    void onDelay(const Delay &delay) override;
    void onRequest(const Connection &connection) override;
    void onLoaded(const QString &providerName) override;

private:
    [[nodiscard]] QCoro::Task<void> refreshProvider(QString name);

    Parts m_parts;
};

} // namespace tw
