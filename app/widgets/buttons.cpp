#include "widgets/buttons.h"

#include "widgets/context.h"
#include "widgets/icons.h"

#include <QKeyEvent>
#include <QPainter>

namespace tw {

namespace {
bool clickOnEnter(QPushButton *button, QKeyEvent *event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    button->click();
    return true;
}
} // namespace

TextButton::TextButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent) {
    setFlat(true);
    setAutoDefault(false);
    setCursor(Qt::PointingHandCursor);
}

void TextButton::keyPressEvent(QKeyEvent *event) {
    if (!clickOnEnter(this, event))
        QPushButton::keyPressEvent(event);
}

FilledButton::FilledButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent) {
    setAutoDefault(false);
    setCursor(Qt::PointingHandCursor);
}

void FilledButton::keyPressEvent(QKeyEvent *event) {
    if (!clickOnEnter(this, event))
        QPushButton::keyPressEvent(event);
}

FloatingActionButton::FloatingActionButton(const QString &iconName, const QString &accessibleName,
                                           QWidget *parent)
    : QAbstractButton(parent)
    , m_iconName(iconName) {
    setAccessibleName(accessibleName);
    setToolTip(accessibleName);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void FloatingActionButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme &scheme = colorScheme(this);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(scheme.primaryContainer);
    painter.drawRoundedRect(box, 16, 16);
    if (underMouse() || isDown() || hasFocus()) {
        QColor layer = scheme.onPrimaryContainer;
        layer.setAlphaF(isDown() || hasFocus() ? 0.12f : 0.08f);
        painter.setBrush(layer);
        painter.drawRoundedRect(box, 16, 16);
    }
    if (hasFocus()) {
        painter.setPen(QPen(scheme.primary, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, 16, 16);
    }
    paintIcon(painter, rect(), m_iconName, scheme.onPrimaryContainer, 24);
}

void FloatingActionButton::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

} // namespace tw
