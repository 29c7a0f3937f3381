/*
 * Swaps the button's text for a centred spinner while busy; the label is stored apart from the
 * shown text, so one set meanwhile appears when setBusy(false) runs.
 */
#include "pages/account/shared/busy_button.h"

#include "widgets/busy_spinner.h"

#include "widgets/busy_spinner.h"

#include <QResizeEvent>

namespace tw {

BusyButton::BusyButton(const QString &label, QWidget *parent)
    : FilledButton(label, parent)
    , m_label(label)
    , m_ring(new BusySpinner(this, 22)) {
    m_ring->setColor(QColor(Qt::white));
    setMinimumHeight(48);
    m_ring->hide();
}

void BusyButton::setLabel(const QString &label) {
    m_label = label;
    setAccessibleName(label);
    if (!m_busy)
        setText(label);
}

void BusyButton::setBusy(bool busy) {
    m_busy = busy;
    setText(busy ? QString() : m_label);
    setAccessibleName(m_label);
    setEnabled(!busy);
    m_ring->setVisible(busy);
}

void BusyButton::resizeEvent(QResizeEvent *event) {
    FilledButton::resizeEvent(event);
    // No layout holds the ring: for a 300 by 48 button and a 22 square ring this gives x 139, y
    // 13.
    m_ring->move((width() - m_ring->width()) / 2, (height() - m_ring->height()) / 2);
}

} // namespace tw
