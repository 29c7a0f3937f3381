#pragma once

// Run control: connecting and disconnecting, restarting the engine link, the
// run time and traffic while connected, the routing mode, TUN and
// system-proxy switches, the main window's visibility and the tray menu.
//
// Connected means the run time is known (RunTime holds the milliseconds
// since the start; none while stopped).

#include "enum/enums.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

namespace tw {

class AddressCheck;
class ConfigApplier;
class ControllerRuntime;
class ProxySelection;

class RunControl : public QObject {
    Q_OBJECT
public:
    // Restarts the engine when the applier asks for it (TUN authorised).
    RunControl(ControllerRuntime &runtime, ConfigApplier &applier, ProxySelection &selection,
               AddressCheck &addressCheck, QObject *parent);

    // true: start the engine's listeners and the one-second tasks (run time,
    // traffic); the profile is applied again (debounced) when its file is
    // newer than the one last applied. false: stop them and clear the traffic
    // samples, the total and the run time (the system-proxy setting stays).
    // Connecting raises EngineStartError (its text is the reason to show)
    // when the engine refuses or does not answer; the app stays stopped.
    [[nodiscard]] QCoro::Task<void> updateStatus(bool isStart);
    // Connects when stopped, else disconnects (not awaited); a failure to
    // connect is shown as a transient message.
    void updateStart();
    // Starts the engine link again and initialises the engine; a connected
    // app stays connected and keeps its run time. When the engine then does
    // not start its listeners the app disconnects and the EngineStartError
    // reaches the caller.
    [[nodiscard]] QCoro::Task<void> restartCore();
    [[nodiscard]] QCoro::Task<void> updateTraffic();
    void updateRunTime();
    // For global mode, a global group's DIRECT or REJECT choice is replaced.
    void changeMode(Mode mode);
    // rule, global, direct, rule ...
    void updateMode();
    void updateTun();
    void updateSystemProxy();
    void updateVisible();
    void updateTray();

    static Mode nextMode(Mode mode);

private:
    [[nodiscard]] static QCoro::Task<void> runTask(QPointer<RunControl> self, bool traffic);
    [[nodiscard]] QCoro::Task<void> toggle(bool isStart);
    [[nodiscard]] QCoro::Task<void> restartAndReport();

    ControllerRuntime &m_runtime;
    ConfigApplier &m_applier;
    ProxySelection &m_selection;
    AddressCheck &m_addressCheck;
};

} // namespace tw
