/*
 * Runs the start-up as one chain of awaited steps, where each step relies on the one before it.
 * The preferences check comes first and can end the chain; then the engine is initialised, the run
 * state set and the global selection corrected. Only after that are the tray updated, the
 * background updates spawned and the store marked as initialised. Between steps the chain stops if
 * its object has been destroyed.
 */
#include "controller/start_up.h"

#include "controller/address_check.h"
#include "controller/app_ui.h"
#include "controller/config_applier.h"
#include "controller/controller_runtime.h"
#include "controller/profile_ops.h"
#include "controller/proxy_selection.h"
#include "controller/run_control.h"
#include "l10n/app_localizations.h"
#include "log/common_print.h"
#include "providers/app_store.h"
#include "providers/update_loop.h"
#include "system/preferences.h"

#include <QFile>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace tw {

StartUp::StartUp(ControllerRuntime &runtime, AddressCheck &addressCheck, ConfigApplier &applier,
                 ProxySelection &selection, RunControl &runControl, ProfileOps &profileOps,
                 QObject *parent)
    : QObject(parent)
    , m_runtime(runtime)
    , m_addressCheck(addressCheck)
    , m_applier(applier)
    , m_selection(selection)
    , m_runControl(runControl)
    , m_profileOps(profileOps) {}

QCoro::Task<void> StartUp::init() {
    QPointer<StartUp> self(this);
    QCoro::Task<bool> preferences = handlePreference();
    const bool opened = co_await preferences;
    // A failed check means the app is already on its way out, so the engine is never initialised
    // in that case.
    if (!opened || !self)
        co_return;
    QCoro::Task<void> core = m_applier.initCore();
    co_await core;
    if (!self)
        co_return;
    QCoro::Task<void> status = initStatus();
    co_await status;
    if (!self)
        co_return;
    QCoro::Task<void> fix = m_selection.checkAndFixGlobalProxy();
    co_await fix;
    if (!self)
        co_return;
    m_runControl.updateTray();
    m_runtime.spawn(m_profileOps.autoUpdateProfiles(), QStringLiteral("updating the profiles"));
    m_runtime.spawn(m_runtime.deps().ui.autoCheckUpdate(),
                    QStringLiteral("checking for an update"));
    // The app shell showed the window before the start-up; showing it again
    // here would bring back a window the user hid meanwhile.
    m_runtime.deps().store.init().set(true);
}

QCoro::Task<bool> StartUp::handlePreference() {
    QPointer<StartUp> self(this);
    const ControllerDeps &deps = m_runtime.deps();
    Preferences &preferences = deps.preferences;
    QCoro::Task<bool> opening = preferences.isInit();
    const bool opened = co_await opening;
    if (opened)
        co_return true;
    if (!self)
        co_return false;
    commonPrint().log(QStringLiteral("The preferences store could not be opened: ") +
                      preferences.openError());
    // The question needs a shown window to appear in (the start-up shows it
    // only later).
    deps.ui.showWindow();
    const QString title = appLocalizations().tip();
    const QString message = appLocalizations().cacheCorrupt();
    // Left empty, so no confirm text of its own is given to the dialog.
    const std::optional<QString> confirmText;
    QCoro::Task<std::optional<bool>> asking = deps.ui.showMessage(title, message, confirmText);
    const std::optional<bool> answer = co_await asking;
    if (!self)
        co_return false;
    // True only for an explicit yes. A refusal and a missing answer both skip the deletion and go
    // straight to the exit.
    if (answer == true) {
        // The path is copied into the lambda, so the worker thread touches only the file and not
        // the Preferences object. A file that does not exist counts as removed.
        auto remove = [path = preferences.filePath()] {
            return !QFile::exists(path) || QFile::remove(path);
        };
        auto future = QtConcurrent::run(remove);
        const bool removed = co_await future;
        if (!removed)
            commonPrint().log(QStringLiteral("The preferences file could not be deleted: ") +
                              preferences.filePath());
        if (!self)
            co_return false;
    }
    // The app ends whatever the answer was and whether or not the deletion worked; the failure is
    // only logged.
    QCoro::Task<void> exit = deps.ui.handleExit();
    co_await exit;
    co_return false;
}

QCoro::Task<void> StartUp::initStatus() {
    QPointer<StartUp> self(this);
    // Read before the wait and reused after it, so one value decides both the run state and the
    // address check. When it is false, updateStatus takes its stop path, which also clears old
    // traffic figures and the run time.
    const bool isStart = m_runtime.deps().updateLoop.isStart();
    QCoro::Task<void> status = m_runControl.updateStatus(isStart);
    co_await status;
    if (self && !isStart)
        m_addressCheck.addCheckIpNumDebounce();
}

} // namespace tw
