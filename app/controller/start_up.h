#pragma once

// The controller's start-up: the preferences check (which may end the app),
// the engine's initialisation and the apply, the run state, the GLOBAL
// correction, the tray, automatic profile updates and the update check (not
// awaited), and finally the Init state, which releases what waits for the
// start-up. The window is the app shell's: it shows before this runs.

#include <QObject>

#include <qcoro/qcorotask.h>

namespace tw {

class AddressCheck;
class ConfigApplier;
class ControllerRuntime;
class ProfileOps;
class ProxySelection;
class RunControl;

class StartUp : public QObject {
    Q_OBJECT
public:
    StartUp(ControllerRuntime &runtime, AddressCheck &addressCheck, ConfigApplier &applier,
            ProxySelection &selection, RunControl &runControl, ProfileOps &profileOps,
            QObject *parent);

    [[nodiscard]] QCoro::Task<void> init();

private:
    // False when the preferences store could not be opened: the user was
    // asked, the app is ending, and start-up goes no further.
    [[nodiscard]] QCoro::Task<bool> handlePreference();
    [[nodiscard]] QCoro::Task<void> initStatus();

    ControllerRuntime &m_runtime;
    AddressCheck &m_addressCheck;
    ConfigApplier &m_applier;
    ProxySelection &m_selection;
    RunControl &m_runControl;
    ProfileOps &m_profileOps;
};

} // namespace tw
