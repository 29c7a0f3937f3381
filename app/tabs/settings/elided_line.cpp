/*
 * Keeps the whole text in m_full and shows the part that fits; fit() works out the shown part from
 * m_full after a resize, font or style change, so a line that was cut grows back when there is
 * room.
 */
#include "tabs/settings/elided_line.h"

#include <QEvent>
#include <QFontMetrics>

namespace tw {

ElidedLine::ElidedLine(const QString &text, QWidget *parent)
    : QLabel(parent)
    , m_full(text) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    fit();
}

// Measures m_full, not the shown text: a hint taken from an already cut line would keep the label
// at the narrow width.
QSize ElidedLine::sizeHint() const {
    const QFontMetrics metrics(font());
    const QMargins margins = contentsMargins();
    return {metrics.horizontalAdvance(m_full) + margins.left() + margins.right(),
            metrics.height() + margins.top() + margins.bottom()};
}

QSize ElidedLine::minimumSizeHint() const {
    // Room for a few characters and the ellipsis; the layout may give more.
    const QFontMetrics metrics(font());
    const QMargins margins = contentsMargins();
    return {metrics.horizontalAdvance(QStringLiteral("0000…")) + margins.left() + margins.right(),
            metrics.height() + margins.top() + margins.bottom()};
}

void ElidedLine::resizeEvent(QResizeEvent *event) {
    QLabel::resizeEvent(event);
    fit();
}

void ElidedLine::changeEvent(QEvent *event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fit();
}

void ElidedLine::fit() {
    const QString shown =
        QFontMetrics(font()).elidedText(m_full, Qt::ElideRight, contentsRect().width());
    // Setting the same text again would only ask for another layout pass.
    if (shown != text())
        QLabel::setText(shown);
}

} // namespace tw
