/*
 * Gives custom-painted buttons their shared name, tooltip, focus, cursor and fixed size policy,
 * and makes Enter press them. Painting stays with the subclasses, which can ask showsFocus()
 * whether to draw the focus.
 */
#include "widgets/painted_button.h"

#include "widgets/keyboard_focus.h"

#include <QKeyEvent>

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
    trackKeyboardFocus();
}

bool PaintedButton::showsFocus() const {
    return showsKeyboardFocus(this);
}

void PaintedButton::keyPressEvent(QKeyEvent *event) {
    // Space comes with QAbstractButton; Enter too, as in the kit's other buttons.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // click() goes through press, release and clicked at once, on key press; Space acts when
        // the key is let go.
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

} // namespace tw
