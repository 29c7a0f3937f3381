/*
 * Builds the controller's parts and wires them together by reference. The dependencies move into
 * the runtime first, and the later parts reach them through it or receive what they need from it.
 * Each part is a QObject child of this object, which therefore owns it.
 */
#include "controller/controller_parts.h"

#include "controller/address_check.h"
#include "controller/app_ops.h"
#include "controller/config_applier.h"
#include "controller/controller_runtime.h"
#include "controller/engine_tools.h"
#include "controller/home_loading.h"
#include "controller/profile_ops.h"
#include "controller/profile_sources.h"
#include "controller/proxy_selection.h"
#include "controller/run_control.h"
#include "controller/settings_saver.h"
#include "controller/start_up.h"

namespace tw {

// Fields are initialised in the order the class declares them, whatever the order written here. A
// part must be declared after each part it dereferences, or it would bind a reference through an
// unset pointer. After the move, only m_runtime->deps() may be read, not the parameter.
ControllerParts::ControllerParts(ControllerDeps deps, QObject *parent)
    : QObject(parent)
    , m_runtime(new ControllerRuntime(std::move(deps), this))
    , m_loading(new HomeLoading(m_runtime->deps().ui, this))
    , m_sources(new ProfileSources(m_runtime->deps(), this))
    , m_addressCheck(new AddressCheck(*m_runtime, this))
    , m_saver(new SettingsSaver(*m_runtime, this))
    , m_proxySelection(new ProxySelection(*m_runtime, *m_addressCheck, *m_saver, this))
    , m_applier(new ConfigApplier(*m_runtime, *m_loading, *m_sources, *m_proxySelection,
                                  *m_addressCheck, this))
    , m_runControl(new RunControl(*m_runtime, *m_applier, *m_proxySelection, *m_addressCheck, this))
    , m_profileOps(new ProfileOps(*m_runtime, *m_loading, *m_sources, *m_applier, *m_proxySelection,
                                  *m_runControl, this))
    , m_appOps(new AppOps(*m_runtime, *m_saver, *m_profileOps, this))
    , m_startUp(new StartUp(*m_runtime, *m_addressCheck, *m_applier, *m_proxySelection,
                            *m_runControl, *m_profileOps, this))
    , m_engineTools(new EngineTools(m_runtime->deps().core, this)) {}

ControllerParts::~ControllerParts() = default;

} // namespace tw
