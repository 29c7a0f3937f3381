#include "widgets/buttons.h"

#include <QKeyEvent>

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

} // namespace tw
