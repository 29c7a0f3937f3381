/*
 * Pins the text to the layout's start edge by recomputing the alignment whenever direction or
 * vertical part changes.
 */
#include "widgets/start_label.h"

#include <QEvent>

namespace tw {

StartLabel::StartLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    sync();
}

void StartLabel::setVerticalAlignment(Qt::Alignment vertical) {
    m_vertical = vertical & Qt::AlignVertical_Mask;
    sync();
}

void StartLabel::changeEvent(QEvent *event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        sync();
}

void StartLabel::sync() {
    const Qt::Alignment start =
        layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    // Without AlignAbsolute, QLabel would mirror the side again in right-to-left and undo the
    // choice.
    setAlignment(start | Qt::AlignAbsolute | m_vertical);
}

} // namespace tw
