/*
 * Asks the runtime whether the engine runs, stores the answer in m_state and signals only when
 * something is new.
 */
#include "pages/chat/chat_page_controller.h"

#include "pages/chat/chat_runtime.h"

#include <QPointer>

namespace tw {

ChatPageController::ChatPageController(ChatRuntime *runtime, QObject *parent)
    : QObject(parent)
    , m_runtime(runtime) {}

QCoro::Task<void> ChatPageController::checkRuntime() {
    QPointer<ChatPageController> self(this);
    QCoro::Task<bool> asking = m_runtime->isAvailable();
    const bool available = co_await asking;
    if (!self || self->m_closed)
        co_return;
    // The state starts as unchecked but available. A first yes or a first no gives changed()
    // alone, a yes after a no gives becameAvailable() and then changed(), and a repeated answer
    // gives nothing.
    const bool first = !self->m_state.checked;
    const bool changedAnswer = self->m_state.available != available;
    self->m_state.checked = true;
    self->m_state.available = available;
    if (changedAnswer && available)
        emit self->becameAvailable();
    // A slot of becameAvailable() may have destroyed the controller.
    if (self && (changedAnswer || first))
        emit self->changed();
}

QCoro::Task<void> ChatPageController::recheck() {
    // Without this the runtime would answer from its kept value.
    m_runtime->clearCheck();
    QCoro::Task<void> checking = checkRuntime();
    co_await checking;
}

} // namespace tw
