#include "widgets/wrapping_line_edit.h"

#include <QKeyEvent>

namespace tw {

WrappingLineEdit::WrappingLineEdit(const QString &text, QWidget *parent)
    : QPlainTextEdit(text, parent) {
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
}

void WrappingLineEdit::keyPressEvent(QKeyEvent *event) {
    // Every modifier too: Shift+Return would start a new line as well.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        emit returnPressed();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

} // namespace tw
