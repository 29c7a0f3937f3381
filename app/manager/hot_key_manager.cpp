#include "manager/hot_key_manager.h"

#include "controller/app_controller.h"
#include "enum/enum_traits.h"
#include "log/common_print.h"
#include "providers/app_store.h"
#include "shell/hot_keys.h"

namespace tw {

HotKeyManager::HotKeyManager(HotKeys &hotKeys, AppController &controller, QObject *parent)
    : QObject(parent)
    , m_hotKeys(hotKeys)
    , m_controller(controller) {
    connect(&hotKeys, &HotKeys::triggered, this, &HotKeyManager::handle);
}

void HotKeyManager::start() {
    if (m_started)
        return;
    m_started = true;
    HotKeys &hotKeys = m_hotKeys;
    m_controller.deps().store.hotKeyActions().subscribe(
        this, [&hotKeys](const QList<HotKeyAction> &actions) { hotKeys.setActions(actions); },
        {.fireImmediately = true});
}

void HotKeyManager::handle(HotAction action) {
    if (action != HotAction::view && !m_controller.deps().store.init().get()) {
        commonPrint().log(QStringLiteral("hot key ignored until start-up completes: ") +
                          enumName(action));
        return;
    }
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
