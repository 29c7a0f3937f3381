/*
 * Sets up the push buttons and paints what the style does not: the border of an outlined button,
 * laid over the style's drawing, and the whole of the floating button. Both paint methods look up
 * the scheme and the button's busy state at each paint. The error-coloured button has no painting
 * of its own and works by giving itself a changed scheme.
 */
#include "widgets/buttons.h"

#include "widgets/button_busy.h"
#include "widgets/context.h"
#include "widgets/icons.h"
#include "widgets/keyboard_focus.h"
#include "widgets/state_layer.h"
#include "widgets/theme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace tw {

PushButton::PushButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent) {
    // Inside a QDialog push buttons are auto-default, and Enter typed in another field could then
    // press one of them.
    setAutoDefault(false);
    setCursor(Qt::PointingHandCursor);
}

void PushButton::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // A refusing button's event filter takes the key before it gets here, so no check is
        // needed. Returning without the base call leaves the event accepted, so Enter does not
        // travel on to a parent.
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

TextButton::TextButton(const QString &text, QWidget *parent)
    : PushButton(text, parent) {
    setFlat(true);
}

OutlinedButton::OutlinedButton(const QString &text, QWidget *parent)
    : TextButton(text, parent) {
    setMinimumHeight(36);
}

void OutlinedButton::setBorderRole(SchemeRole role) {
    m_borderRole = role;
    update();
}

void OutlinedButton::paintEvent(QPaintEvent *event) {
    TextButton::paintEvent(event);
    // The style's ring lies where the border goes.
    if (showsKeyboardFocus(this))
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme &scheme = colorScheme(this);
    QColor border = scheme.*m_borderRole;
    if (!isEnabled() || ButtonBusy::refusesPresses(this)) {
        border = scheme.onSurface;
        border.setAlphaF(0.12);
    }
    painter.setPen(QPen(border, 1));
    painter.setBrush(Qt::NoBrush);
    // Half a pixel in, the 1-pixel line lies wholly inside the widget. At a height of 36 the box
    // is 35 high and its corners 17.5, which makes the ends half circles.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
}

DestructiveButton::DestructiveButton(const QString &text, QWidget *parent)
    : FilledButton(text, parent) {
    // The style fills a button with its scheme's primary: a scope of its own
    // swaps in the error roles.
    followTheme(this, [this] {
        // Read from the parent: this button's own scope would give back the colours swapped in
        // here earlier, not those of a new theme.
        ColorScheme scheme = colorScheme(parentWidget());
        scheme.primary = scheme.error;
        scheme.onPrimary = scheme.onError;
        ThemeScope::apply(this, scheme);
    });
}

FloatingButton::FloatingButton(const QString &iconName, const QString &accessibleName,
                               QWidget *parent)
    : PaintedButton(accessibleName, parent)
    , m_iconName(iconName) {}

void FloatingButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme &scheme = colorScheme(this);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 16, 16);
    painter.fillPath(shape, scheme.primaryContainer);
    paintStateLayer(painter, shape, scheme.onPrimaryContainer, *this);
    if (showsFocus())
        paintFocusRing(painter, shape, scheme.primary);
    // Only a busy button drops its icon for the spinner; an inert one keeps it.
    if (!ButtonBusy::isBusy(this))
        paintIcon(painter, rect(), m_iconName, scheme.onPrimaryContainer, 24);
}

} // namespace tw
