#include "manager/hot_key_manager.h"

#include "controller/app_controller.h"
#include "providers/app_store.h"
#include "shell/hot_keys.h"

namespace tw {

HotKeyManager::HotKeyManager(HotKeys &hotKeys, AppController &controller, QObject *parent)
    : QObject(parent)
    , m_controller(controller) {
    connect(&hotKeys, &HotKeys::triggered, this, &HotKeyManager::handle);
    controller.deps().store.hotKeyActions().subscribe(
        this, [&hotKeys](const QList<HotKeyAction> &actions) { hotKeys.setActions(actions); },
        {.fireImmediately = true});
}

void HotKeyManager::handle(HotAction action) {
    switch (action) {
    case HotAction::start:
        m_controller.updateStart();
        break;
    case HotAction::view:
        m_controller.updateVisible();
        break;
    case HotAction::mode:
        m_controller.updateMode();
        break;
    case HotAction::proxy:
        m_controller.updateSystemProxy();
        break;
    case HotAction::tun:
        m_controller.updateTun();
        break;
    }
}

} // namespace tw
