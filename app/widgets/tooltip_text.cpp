/*
 * Paints a block of text and keeps its natural width, accessible name and Qt tooltip string in
 * step with it. That string doubles as the flag for whether a tip is offered. Changes of text,
 * style or direction go through sync(), which measures again, while a resize only repeats the
 * comparison with the stored width.
 */
#include "widgets/tooltip_text.h"

#include "ui_support/measure.h"
#include "widgets/context.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

#include <cmath>

namespace tw {

TooltipText::TooltipText(const QString &text, const TextStyle &style, std::optional<int> maxLines,
                         QWidget *parent)
    : QWidget(parent)
    , m_style(style)
    , m_maxLines(maxLines) {
    m_block.setText(text);
    m_block.setMaxLines(maxLines);
    m_block.setOverflow(TextOverflow::ellipsis);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    sync();
}

void TooltipText::setText(const QString &text) {
    if (text == m_block.text())
        return;
    m_block.setText(text);
    sync();
}

void TooltipText::setStyle(const TextStyle &style) {
    m_style = style;
    sync();
}

void TooltipText::sync() {
    m_block.setFont(m_style.font);
    m_block.setDirection(layoutDirection());
    setAccessibleName(m_block.text());
    const Measure measure(textTheme(this));
    m_measuredWidth =
        measure.computeTextSize(m_block.text(), m_style, m_maxLines, layoutDirection()).width();
    // Must come after the new width is stored, since it compares with it.
    updateTooltip();
    updateGeometry();
    update();
}

void TooltipText::updateTooltip() {
    // A text measured at 120.4 gets a tip at width 120 and none at 121, the width sizeHint()
    // rounds up to.
    const bool fits = double(width()) >= m_measuredWidth;
    setToolTip(fits ? QString() : m_block.text());
}

QPoint TooltipText::tooltipPosition(int tipHeight) const {
    // Qt puts a tip below and right of the point it is given (16 down on
    // most platforms): start high enough for its lower edge to sit 4 above.
    const QPoint topLeft = mapToGlobal(QPoint(0, 0));
    // For a tip 25 high over a text at y 300 this gives 255; Qt's 16 bring the tip to 271, its
    // lower edge to 296.
    return QPoint(topLeft.x(), topLeft.y() - tipHeight - 4 - 16);
}

bool TooltipText::event(QEvent *event) {
    if (event->type() == QEvent::ToolTip) {
        if (toolTip().isEmpty()) {
            QToolTip::hideText();
            // Left unaccepted so that Qt offers the event to the parent widget, which may have a
            // tip of its own.
            event->ignore();
            return true;
        }
        const QFontMetrics metrics(QToolTip::font());
        const int frame = style()->pixelMetric(QStyle::PM_ToolTipLabelFrameWidth, nullptr, this);
        const int tipHeight = metrics.height() + 2 * frame + 4;
        QToolTip::showText(tooltipPosition(tipHeight), toolTip(), this, rect());
        return true;
    }
    return QWidget::event(event);
}

QSize TooltipText::sizeHint() const {
    return {int(std::ceil(m_measuredWidth)), int(std::ceil(m_block.heightForWidth(1e6)))};
}

bool TooltipText::hasHeightForWidth() const {
    // An unset limit compares unequal to 1, so it counts as wrapping.
    return m_maxLines != 1;
}

int TooltipText::heightForWidth(int width) const {
    return int(std::ceil(m_block.heightForWidth(width)));
}

QSize TooltipText::minimumSizeHint() const {
    // No minimum width, so a layout may squeeze the text until it is cut.
    return {0, sizeHint().height()};
}

void TooltipText::paintEvent(QPaintEvent *) {
    m_block.setDirection(layoutDirection());
    QPainter painter(this);
    m_block.paint(painter, rect(), m_style.color.value_or(palette().color(QPalette::WindowText)));
}

void TooltipText::resizeEvent(QResizeEvent *) {
    updateTooltip();
}

void TooltipText::changeEvent(QEvent *event) {
    if (event->type() == QEvent::LayoutDirectionChange)
        sync();
    QWidget::changeEvent(event);
}

} // namespace tw
