/*
 * Measures and draws a block of text through one layout routine, so that heights, cuts and
 * painting agree on the line breaks. The setters only store values; each measuring call builds a
 * fresh QTextLayout from them, while prepare() hands one out for paint() to reuse. Lines past the
 * limit stay in the layout, so the limit is applied again where lines are summed or drawn.
 */
#include "widgets/text_block.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextOption>

#include <cmath>

namespace tw {

namespace {
// From this width on lines are not wrapped; naturalSize() asks for exactly this.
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
    // Lines are laid out in the text's own direction and placed in paint():
    // QTextLayout's alignments are absolute, and a line too long for its
    // room must keep the start of its own text, whatever the window's side.
    QTextOption option;
    option.setTextDirection(m_text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setWrapMode(width >= kUnboundedWidth ? QTextOption::NoWrap
                                                : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    // Keeps the shaped text after endLayout(), so a prepared layout can be drawn repeatedly
    // without shaping it again.
    layout.setCacheEnabled(true);
    double y = 0;
    int lines = 0;
    bool more = false;
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // Past the limit the loop still takes lines until the text ends, but leaves y and the
        // count alone. With a limit of 2 and text for 5 lines, lineCount() is 5 and the text is
        // cut.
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
    // A width of 0 or less is taken as 1; isCut() and prepare() do the same, so all three break
    // lines alike.
    layOut(layout, std::max(1.0, width), nullptr);
    double height = 0;
    const int shown = m_maxLines ? std::min(*m_maxLines, layout.lineCount()) : layout.lineCount();
    for (int i = 0; i < shown; ++i)
        height += layout.lineAt(i).height();
    // With no line shown, as under a limit of 0, the block still takes one line of its font.
    return shown == 0 ? QFontMetricsF(m_font).height() : height;
}

bool TextBlock::isCut(double width) const {
    QTextLayout layout;
    bool cut = false;
    layOut(layout, std::max(1.0, width), &cut);
    return cut;
}

void TextBlock::paint(QPainter &painter, const QRectF &rect, const QColor &color) const {
    paint(painter, rect, color, prepare(rect.width()));
}

TextBlock::Prepared TextBlock::prepare(double width) const {
    Prepared prepared;
    prepared.width = std::max(1.0, width);
    prepared.layout = std::make_shared<QTextLayout>();
    layOut(*prepared.layout, prepared.width, &prepared.cut);
    return prepared;
}

// The prepared layout is a snapshot, while text direction, font, line limit and overflow are read
// from the block as it is now: after a setter call, prepare again. A Prepared without a layout
// draws nothing.
void TextBlock::paint(QPainter &painter, const QRectF &rect, const QColor &color,
                      const Prepared &prepared) const {
    if (!prepared.layout)
        return;
    const QTextLayout &layout = *prepared.layout;
    const bool cut = prepared.cut;
    const double width = prepared.width;
    const int shown = m_maxLines ? std::min(*m_maxLines, layout.lineCount()) : layout.lineCount();
    painter.save();
    painter.setPen(color);
    painter.setClipRect(rect);
    const bool textRtl = m_text.isRightToLeft();
    const bool windowRtl = m_direction == Qt::RightToLeft;
    const QFontMetricsF metrics(m_font);
    const double mark = metrics.horizontalAdvance(kEllipsis);
    for (int i = 0; i < shown; ++i) {
        const QTextLine line = layout.lineAt(i);
        const double natural = line.naturalTextWidth();
        const bool fits = natural <= width + 0.01;
        const bool ellipsis = i == shown - 1 && cut && m_overflow == TextOverflow::ellipsis;
        // A line that fits starts at the window's start edge; one that does
        // not (or ends in the ellipsis) keeps the start of its text in view.
        double shift = 0;
        // With a width of 100, a fitting line of 60 shifts by 40 in a right-to-left window and by
        // 0 otherwise. Right-to-left text of 130 shifts by -30, so its start meets the right edge
        // and its end is clipped.
        if (fits && !ellipsis)
            shift = windowRtl ? width - natural : 0;
        else if (textRtl)
            shift = width - natural;
        const QPointF origin(rect.left() + shift, rect.top());
        if (!ellipsis) {
            line.draw(&painter, origin);
            continue;
        }
        // The last line gives way to an ellipsis at the end of its text.
        const QRectF lineRect(rect.left(), rect.top() + line.y(), width, line.height());
        QRectF textArea = lineRect;
        if (textRtl)
            textArea.setLeft(lineRect.left() + mark);
        else
            textArea.setRight(lineRect.right() - mark);
        painter.save();
        // setClipRect() replaces the clip set above, hence the intersection with rect; the inner
        // restore() brings the wider clip back for the ellipsis.
        painter.setClipRect(textArea.intersected(rect));
        line.draw(&painter, origin);
        painter.restore();
        // The ellipsis directly follows the text that is kept. With a width of 100 and a mark of
        // 10, a line of 95 keeps 90 and the mark starts at 90; a line of 60 keeps it all, with the
        // mark at 60, or at 30 for right-to-left text.
        const double kept = std::min(natural, width - mark);
        const double markLeft = textRtl ? lineRect.right() - kept - mark : lineRect.left() + kept;
        painter.setFont(m_font);
        painter.drawText(QRectF(markLeft, lineRect.top(), mark, line.height()),
                         Qt::AlignVCenter | Qt::AlignLeft | Qt::AlignAbsolute, kEllipsis);
    }
    painter.restore();
}

} // namespace tw
