/*
 * Drives the connection state by calling the update loop and the engine, then writing the results
 * into the app store. Connecting hands the loop two periodic tasks, one for the run time and one
 * for the traffic; disconnecting stops the loop before the figures are cleared. The coroutines
 * hold a guarded pointer to their object and test it after a wait before they touch members again.
 * A refused engine start travels as an exception up to the wrappers, which turn it into a message.
 * The mode and switch methods edit settings in the store, and the remaining ones act on the window
 * and tray.
 */
#include "controller/run_control.h"

#include "clash/clash_core.h"
#include "clash/clash_handler_interface.h"
#include "controller/address_check.h"
#include "controller/app_ui.h"
#include "controller/config_applier.h"
#include "controller/controller_runtime.h"
#include "controller/proxy_selection.h"
#include "controller/proxy_sorter.h"
#include "log/common_print.h"
#include "log/spawn_logged.h"
#include "models/traffic.h"
#include "providers/app_store.h"
#include "providers/derived_states.h"
#include "providers/update_loop.h"

namespace tw {

RunControl::RunControl(ControllerRuntime &runtime, ConfigApplier &applier,
                       ProxySelection &selection, AddressCheck &addressCheck, QObject *parent)
    : QObject(parent)
    , m_runtime(runtime)
    , m_applier(applier)
    , m_selection(selection)
    , m_addressCheck(addressCheck) {
    // Passing this as the context ends the connection with the object, so the lambda cannot run on
    // a destroyed RunControl.
    connect(&applier, &ConfigApplier::engineRestartNeeded, this, [this] {
        m_runtime.spawn(restartAndReport(),
                        QStringLiteral("restarting the engine after the authorisation"));
    });
}

// Static with the guard as a by-value parameter: the coroutine frame holds its own copy, so a tick
// that fires after the object is gone ends here instead of calling a member.
QCoro::Task<void> RunControl::runTask(QPointer<RunControl> self, bool traffic) {
    if (!self)
        co_return;
    if (traffic) {
        QCoro::Task<void> update = self->updateTraffic();
        co_await update;
    } else {
        self->updateRunTime();
    }
}

QCoro::Task<void> RunControl::updateStatus(bool isStart) {
    QPointer<RunControl> self(this);
    const ControllerDeps &deps = m_runtime.deps();
    AppStore &store = deps.store;
    if (isStart) {
        // These lambdas are not coroutines themselves. They only pass their guard on to runTask,
        // so a running task does not depend on the lambda's captures staying alive.
        const QList<UpdateLoop::UpdateTask> tasks = {
            [self] { return runTask(self, false); },
            [self] { return runTask(self, true); },
        };
        QCoro::Task<void> start = deps.updateLoop.handleStart(tasks);
        // An EngineStartError leaves through this await, so neither the profile comparison nor the
        // address check below runs for a failed connect.
        co_await start;
        if (!self)
            co_return;
        const std::optional<std::int64_t> modified =
            m_applier.storedModified(store.derived().currentProfile().get());
        const std::optional<std::int64_t> applied = m_applier.appliedProfileModified();
        // Applies again only when both times are known and the stored file is strictly newer.
        // Stored 2000 against applied 1000 leads to an apply; equal times, or either one missing,
        // lead to the address check alone.
        if (modified && applied && *modified > *applied) {
            // The apply bumps the check-IP counter itself when it ends.
            m_applier.applyProfileDebounce(false);
            co_return;
        }
        m_addressCheck.addCheckIpNumDebounce();
        co_return;
    }
    // The loop stops before anything is cleared. updateTraffic looks at the loop's start time
    // after its waits, so an answer that comes in late is dropped and does not refill the cleared
    // figures.
    QCoro::Task<void> stop = deps.updateLoop.handleStop();
    co_await stop;
    if (!self)
        co_return;
    deps.core.resetTraffic();
    store.traffics().clear();
    store.totalTraffic().set(Traffic());
    store.runTime().set(std::nullopt);
    m_addressCheck.addCheckIpNumDebounce();
}

void RunControl::updateStart() {
    // Read once, so the direction of the toggle and the text given to spawn cannot disagree.
    const bool connected = m_runtime.deps().store.runTime().isStart();
    m_runtime.spawn(toggle(!connected),
                    connected ? QStringLiteral("disconnecting") : QStringLiteral("connecting"));
}

QCoro::Task<void> RunControl::toggle(bool isStart) {
    // The tray and the hot keys have no place of their own for the reason.
    AppUi &ui = m_runtime.deps().ui;
    // Only EngineStartError is turned into a message; other exceptions pass on to whoever runs the
    // task. The handler uses the ui reference taken before the wait and no member of this object.
    try {
        QCoro::Task<void> status = updateStatus(isStart);
        co_await status;
    } catch (const EngineStartError &e) {
        const QString reason = QString::fromUtf8(e.what());
        commonPrint().log(QStringLiteral("Connecting failed: ") + reason);
        ui.showNotifier(reason);
    }
}

QCoro::Task<void> RunControl::restartCore() {
    QPointer<RunControl> self(this);
    const ControllerDeps &deps = m_runtime.deps();
    // The link restart is spawned and not awaited, so initCore begins without waiting for that
    // task to finish.
    m_runtime.spawn(deps.core.clashInterface().reStart(),
                    QStringLiteral("starting the engine link again"));
    QCoro::Task<void> init = m_applier.initCore();
    co_await init;
    // A stopped app needs no listeners, so the restart ends here unless the run time says it is
    // connected.
    if (!self || !deps.store.runTime().isStart())
        co_return;
    // C++ does not allow co_await inside a catch handler. The reason is therefore carried out of
    // the handler as text, and the disconnect is awaited after it.
    std::optional<QString> failure;
    try {
        // No task list is passed here, unlike in updateStatus, which supplies the run time and
        // traffic tasks.
        QCoro::Task<void> listen = deps.updateLoop.handleStart(std::nullopt);
        co_await listen;
    } catch (const EngineStartError &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure)
        co_return;
    // Connected without listeners would be a lie: stop, then tell the caller.
    commonPrint().log(QStringLiteral("The engine restarted without its listeners (") + *failure +
                      QStringLiteral("): disconnecting"));
    if (self) {
        QCoro::Task<void> stop = updateStatus(false);
        co_await stop;
    }
    // Thrown even when the object vanished during the wait, so the caller still learns the reason.
    // The text is kept as UTF-8, the form the catchers decode.
    throw EngineStartError(failure->toStdString());
}

QCoro::Task<void> RunControl::restartAndReport() {
    // Taken before the wait, so the handler can show the reason without reading a member of an
    // object that may be gone.
    AppUi &ui = m_runtime.deps().ui;
    try {
        QCoro::Task<void> restart = restartCore();
        co_await restart;
    } catch (const EngineStartError &e) {
        ui.showNotifier(QString::fromUtf8(e.what()));
    }
}

QCoro::Task<void> RunControl::updateTraffic() {
    QPointer<RunControl> self(this);
    ClashCore &core = m_runtime.deps().core;
    // A pass under way when the user disconnects must not put figures back
    // after they were cleared: answers that arrive once stopped are dropped.
    const auto connected = [&] { return self && m_runtime.deps().updateLoop.startTime(); };
    QCoro::Task<Traffic> current = core.getTraffic();
    const Traffic traffic = co_await current;
    if (!connected())
        co_return;
    m_runtime.deps().store.traffics().addTraffic(traffic);
    QCoro::Task<Traffic> overall = core.getTotalTraffic();
    const Traffic total = co_await overall;
    // Tested a second time because a disconnect can also fall into the wait for the total.
    if (connected())
        m_runtime.deps().store.totalTraffic().set(total);
}

void RunControl::updateRunTime() {
    const ControllerDeps &deps = m_runtime.deps();
    const std::optional<QDateTime> start = deps.updateLoop.startTime();
    // A tick that finds the loop without a start time writes "stopped" instead of a stale
    // duration.
    if (!start) {
        deps.store.runTime().set(std::nullopt);
        return;
    }
    // Computed afresh from the start time on each call, so missed or late ticks add no drift. A
    // start at 1000 ms and a clock at 4500 ms give 3500.
    deps.store.runTime().set(m_runtime.now().millisSinceEpoch() - start->toMSecsSinceEpoch());
}

void RunControl::changeMode(Mode mode) {
    AppStore &store = m_runtime.deps().store;
    store.patchClashConfig().updateState([mode](const ClashConfig &config) {
        ClashConfig next = config;
        next.mode = mode;
        return std::optional<ClashConfig>(next);
    });
    if (mode == Mode::global) {
        // A copy of the names, so the loop runs over a fixed list while selections are being
        // updated.
        const QList<QString> names = store.derived().groupNamesState().get().groupNames;
        for (const QString &name : names) {
            if (!ProxySorter::isGlobalGroup(name))
                continue;
            const QString selected = m_selection.getSelectedProxyName(name);
            if (ProxySorter::isDirectOrReject(selected))
                m_selection.updateCurrentSelectedMap(name, selected);
        }
    }
    m_addressCheck.addCheckIpNumDebounce();
}

Mode RunControl::nextMode(Mode mode) {
    switch (mode) {
    case Mode::rule:
        return Mode::global;
    case Mode::global:
        return Mode::direct;
    case Mode::direct:
        return Mode::rule;
    }
    // Reached only for a value outside the three enumerators; it falls back to rule.
    return Mode::rule;
}

void RunControl::updateMode() {
    m_runtime.deps().store.patchClashConfig().updateState([](const ClashConfig &config) {
        ClashConfig next = config;
        // Derived from the config the updater receives, not from one read earlier, so the step
        // follows the mode actually stored.
        next.mode = nextMode(config.mode);
        return std::optional<ClashConfig>(next);
    });
}

void RunControl::updateTun() {
    m_runtime.deps().store.patchClashConfig().updateState([](const ClashConfig &config) {
        ClashConfig next = config;
        // Flips only the enable flag; the copy carries the other TUN settings over unchanged.
        next.tun.enable = !config.tun.enable;
        return std::optional<ClashConfig>(next);
    });
}

void RunControl::updateSystemProxy() {
    m_runtime.deps().store.networkSetting().updateState([](const NetworkProps &props) {
        NetworkProps next = props;
        next.systemProxy = !props.systemProxy;
        return next;
    });
}

void RunControl::updateVisible() {
    AppUi &ui = m_runtime.deps().ui;
    if (ui.isWindowVisible())
        ui.hideWindow();
    else
        ui.showWindow();
}

void RunControl::updateTray() {
    m_runtime.deps().ui.updateTray(m_runtime.deps().store.derived().trayState().get());
}

} // namespace tw
