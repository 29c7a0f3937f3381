/*
 * Forwards texts to the window and remembers the last offset, so an unchanged one is not sent
 * again.
 */
#include "manager/message_manager.h"

#include "shell/window.h"

namespace tw {

MessageManager::MessageManager(Window &window, QObject *parent)
    : QObject(parent)
    , m_window(window) {
    // Sends the default (0, 0), so the window and m_offset agree before the first comparison.
    m_window.setMessageOffset(m_offset);
}

void MessageManager::message(const QString &text) {
    m_window.message(text);
}

void MessageManager::setSafeMessageOffset(const QPointF &offset) {
    if (offset == m_offset)
        return;
    m_offset = offset;
    m_window.setMessageOffset(offset);
}

} // namespace tw
