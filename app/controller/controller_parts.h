#pragma once

// The controller's parts, made in dependency order from what the composition
// root hands in, and destroyed in reverse. Each part gets only the parts it
// uses. The root object passes single parts to the managers that run them
// (the tray and the hot keys run RunControl, the window manager AppOps ...);
// screens never see this object: they see the facades made over it
// (AppController, ProxySelection, EngineTools) through the screen context.
//
//     ControllerParts parts(deps);          // starts nothing
//     AppController controller(parts);      // what the screens call
//     QCoro::Task<void> start = parts.startUp().init();
//
// UI thread only. An operation that suspends checks afterwards that its part
// still exists; destroying the parts ends their operations quietly.

#include "controller/controller_deps.h"

#include <QObject>

namespace tw {

class AddressCheck;
class AppOps;
class ConfigApplier;
class ControllerRuntime;
class EngineTools;
class HomeLoading;
class ProfileOps;
class ProfileSources;
class ProxySelection;
class RunControl;
class SettingsSaver;
class StartUp;

class ControllerParts : public QObject {
    Q_OBJECT
public:
    explicit ControllerParts(ControllerDeps deps, QObject *parent = nullptr);
    ~ControllerParts() override;

    ControllerRuntime &runtime() const { return *m_runtime; }
    HomeLoading &loading() const { return *m_loading; }
    ProfileSources &sources() const { return *m_sources; }
    AddressCheck &addressCheck() const { return *m_addressCheck; }
    SettingsSaver &saver() const { return *m_saver; }
    ProxySelection &proxySelection() const { return *m_proxySelection; }
    ConfigApplier &applier() const { return *m_applier; }
    RunControl &runControl() const { return *m_runControl; }
    ProfileOps &profileOps() const { return *m_profileOps; }
    AppOps &appOps() const { return *m_appOps; }
    StartUp &startUp() const { return *m_startUp; }
    EngineTools &engineTools() const { return *m_engineTools; }

private:
    // Made in this order: each part is given the parts it uses.
    ControllerRuntime *m_runtime;
    HomeLoading *m_loading;
    ProfileSources *m_sources;
    AddressCheck *m_addressCheck;
    SettingsSaver *m_saver;
    ProxySelection *m_proxySelection;
    ConfigApplier *m_applier;
    RunControl *m_runControl;
    ProfileOps *m_profileOps;
    AppOps *m_appOps;
    StartUp *m_startUp;
    EngineTools *m_engineTools;
};

} // namespace tw
