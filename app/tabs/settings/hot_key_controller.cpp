/*
 * Runs one recording from start to finish: pause the hot keys, await the recorder, resume them,
 * then clear, refuse or store the binding. The dialogs are reached through Window, and storing
 * goes through the app controller.
 */
#include "tabs/settings/hot_key_controller.h"

#include "controller/app_controller.h"
#include "l10n/app_localizations.h"
#include "providers/app_store.h"
#include "providers/state_families.h"

#include <QPointer>

namespace tw {

namespace {

// The action is left out, so a combination counts as taken even when it belongs to the action
// being recorded.
bool sameBinding(const HotKeyAction &a, const HotKeyAction &b) {
    return a.key == b.key && a.modifiers == b.modifiers;
}

} // namespace

HotKeyController::HotKeyController(const Parts &parts, Window window, QObject *parent)
    : QObject(parent)
    , m_parts(parts)
    , m_window(std::move(window)) {}

QCoro::Task<void> HotKeyController::record(HotAction action) {
    QPointer<HotKeyController> self(this);
    const HotKeyAction current = m_parts.store->families().getHotKeyAction(action)->get();
    // Global hot keys pause while a key is recorded.
    m_window.pauseHotKeys(true);
    QCoro::Task<std::optional<RecorderOutcome>> asking = m_window.record(current);
    const std::optional<RecorderOutcome> outcome = co_await asking;
    // The page may have closed during the wait and destroyed this object; m_window must not be
    // touched then.
    if (!self)
        co_return;
    // Resumed before the outcome is looked at, so cancelled and refused recordings resume too.
    m_window.pauseHotKeys(false);
    if (!outcome)
        co_return;
    const AppLocalizations &l = appLocalizations();
    if (outcome->remove) {
        // Only the action is carried over; the old key and modifiers are left behind.
        HotKeyAction cleared;
        cleared.action = action;
        m_parts.controller->updateOrAddHotKeyAction(cleared);
        co_return;
    }
    const HotKeyAction &binding = outcome->binding;
    if (!binding.key || binding.modifiers.isEmpty()) {
        QCoro::Task<void> telling = m_window.tell(l.inputCorrectHotkey());
        co_await telling;
        co_return;
    }
    for (const HotKeyAction &stored : m_parts.store->hotKeyActions().get()) {
        if (sameBinding(stored, binding)) {
            QCoro::Task<void> telling = m_window.tell(l.hotkeyConflict());
            co_await telling;
            co_return;
        }
    }
    m_parts.controller->updateOrAddHotKeyAction(binding);
}

} // namespace tw
