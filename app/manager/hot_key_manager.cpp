/*
 * Hands the stored key list to HotKeys and turns each triggered key into one RunControl call. The
 * signal is connected at construction, but no list is passed on until start() subscribes to the
 * store. In handle() the store's init flag decides which actions get through.
 */
#include "manager/hot_key_manager.h"

#include "controller/run_control.h"
#include "enum/enum_traits.h"
#include "log/common_print.h"
#include "providers/app_store.h"
#include "shell/hot_keys.h"

namespace tw {

HotKeyManager::HotKeyManager(HotKeys &hotKeys, AppStore &store, RunControl &runControl,
                             QObject *parent)
    : QObject(parent)
    , m_hotKeys(hotKeys)
    , m_store(store)
    , m_runControl(runControl) {
    connect(&hotKeys, &HotKeys::triggered, this, &HotKeyManager::handle);
}

void HotKeyManager::start() {
    // A second call would add a second subscription, and each change of the list would then be
    // registered twice.
    if (m_started)
        return;
    m_started = true;
    HotKeys &hotKeys = m_hotKeys;
    // Firing immediately hands over the list as it stands; otherwise the keys would wait for the
    // first edit.
    m_store.hotKeyActions().subscribe(
        this, [&hotKeys](const QList<HotKeyAction> &actions) { hotKeys.setActions(actions); },
        {.fireImmediately = true});
}

void HotKeyManager::handle(HotAction action) {
    if (action != HotAction::view && !m_store.init().get()) {
        commonPrint().log(QStringLiteral("hot key ignored until start-up completes: ") +
                          enumName(action));
        return;
    }
    switch (action) {
    case HotAction::start:
        m_runControl.updateStart();
        break;
    case HotAction::view:
        m_runControl.updateVisible();
        break;
    case HotAction::mode:
        m_runControl.updateMode();
        break;
    case HotAction::proxy:
        m_runControl.updateSystemProxy();
        break;
    case HotAction::tun:
        m_runControl.updateTun();
        break;
    }
}

} // namespace tw
