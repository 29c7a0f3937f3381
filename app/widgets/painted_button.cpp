#include "widgets/painted_button.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace tw {

PaintedButton::PaintedButton(const QString &accessibleName, QWidget *parent)
    : QAbstractButton(parent) {
    if (!accessibleName.isEmpty()) {
        setAccessibleName(accessibleName);
        setToolTip(accessibleName);
    }
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PaintedButton::keyPressEvent(QKeyEvent *event) {
    // Space comes with QAbstractButton; Enter too, as in the kit's other buttons.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void PaintedButton::focusInEvent(QFocusEvent *event) {
    switch (event->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
        m_focusFromKeyboard = true;
        break;
    case Qt::MouseFocusReason:
        m_focusFromKeyboard = false;
        break;
    default:
        // Back from another window, a popup or a page the app closed: as it
        // was when the focus left.
        break;
    }
    QAbstractButton::focusInEvent(event);
}

void PaintedButton::mousePressEvent(QMouseEvent *event) {
    // A click on a control the keyboard had reached hides its ring.
    if (m_focusFromKeyboard) {
        m_focusFromKeyboard = false;
        update();
    }
    QAbstractButton::mousePressEvent(event);
}

} // namespace tw
