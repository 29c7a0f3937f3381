#include "widgets/text_block.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextOption>

#include <cmath>

namespace tw {

namespace {
constexpr double kUnboundedWidth = 1e6;
const QString kEllipsis = QStringLiteral("\u2026");
} // namespace

void TextBlock::setText(const QString &text) {
    m_text = text;
}

void TextBlock::setFont(const QFont &font) {
    m_font = font;
}

void TextBlock::setFormats(const QList<QTextLayout::FormatRange> &formats) {
    m_formats = formats;
}

void TextBlock::setMaxLines(std::optional<int> maxLines) {
    m_maxLines = maxLines;
}

void TextBlock::setOverflow(TextOverflow overflow) {
    m_overflow = overflow;
}

void TextBlock::setDirection(Qt::LayoutDirection direction) {
    m_direction = direction;
}

void TextBlock::layOut(QTextLayout &layout, double width, bool *cut) const {
    layout.setText(m_text);
    layout.setFont(m_font);
    layout.setFormats(m_formats);
    QTextOption option;
    option.setTextDirection(m_direction);
    option.setAlignment(Qt::AlignLeading);
    option.setWrapMode(width >= kUnboundedWidth ? QTextOption::NoWrap
                                                : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    double y = 0;
    int lines = 0;
    bool more = false;
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        if (m_maxLines && lines >= *m_maxLines) {
            more = true;
            line.setLineWidth(width);
            line.setPosition(QPointF(0, 1e7)); // laid out, never drawn
            continue;
        }
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
        ++lines;
        if (line.naturalTextWidth() > width + 0.01)
            more = true; // a word longer than the line
    }
    layout.endLayout();
    if (cut)
        *cut = more;
}

QSizeF TextBlock::naturalSize() const {
    QTextLayout layout;
    layOut(layout, kUnboundedWidth, nullptr);
    if (layout.lineCount() == 0)
        return {0, QFontMetricsF(m_font).height()};
    const QTextLine line = layout.lineAt(0);
    return {line.naturalTextWidth(), line.height()};
}

double TextBlock::heightForWidth(double width) const {
    QTextLayout layout;
    layOut(layout, std::max(1.0, width), nullptr);
    double height = 0;
    const int shown = m_maxLines ? std::min(*m_maxLines, layout.lineCount()) : layout.lineCount();
    for (int i = 0; i < shown; ++i)
        height += layout.lineAt(i).height();
    return shown == 0 ? QFontMetricsF(m_font).height() : height;
}

bool TextBlock::isCut(double width) const {
    QTextLayout layout;
    bool cut = false;
    layOut(layout, std::max(1.0, width), &cut);
    return cut;
}

void TextBlock::paint(QPainter &painter, const QRectF &rect, const QColor &color) const {
    QTextLayout layout;
    bool cut = false;
    const double width = std::max(1.0, rect.width());
    layOut(layout, width, &cut);
    const int shown = m_maxLines ? std::min(*m_maxLines, layout.lineCount()) : layout.lineCount();
    painter.save();
    painter.setPen(color);
    painter.setClipRect(rect);
    const bool rtl = m_direction == Qt::RightToLeft;
    for (int i = 0; i < shown; ++i) {
        const QTextLine line = layout.lineAt(i);
        const bool last = i == shown - 1;
        if (!(last && cut && m_overflow == TextOverflow::ellipsis)) {
            line.draw(&painter, rect.topLeft());
            continue;
        }
        // The last line gives way to an ellipsis at its end edge.
        const QFontMetricsF metrics(m_font);
        const double mark = metrics.horizontalAdvance(kEllipsis);
        const QRectF lineRect(rect.left(), rect.top() + line.y(), width, line.height());
        QRectF textArea = lineRect;
        if (rtl)
            textArea.setLeft(lineRect.left() + mark);
        else
            textArea.setRight(lineRect.right() - mark);
        painter.save();
        painter.setClipRect(textArea.intersected(rect));
        line.draw(&painter, rect.topLeft());
        painter.restore();
        // Where the kept text ends, the mark begins.
        const double textEnd =
            rtl ? std::max(lineRect.left(),
                           lineRect.right() - std::min(line.naturalTextWidth(), width - mark))
                : std::min(lineRect.right() - mark, lineRect.left() + line.naturalTextWidth());
        const QRectF markRect(rtl ? textEnd - mark : textEnd, lineRect.top(), mark, line.height());
        painter.setFont(m_font);
        painter.drawText(markRect, Qt::AlignVCenter | Qt::AlignLeft, kEllipsis);
    }
    painter.restore();
}

} // namespace tw
