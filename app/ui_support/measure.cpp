/*
 * Measures text by laying it out line by line without drawing it, with the font enlarged by the
 * text scale. The line-height getters share lineHeight(), which measures once per style and keeps
 * the answer in a mutable field, so these const methods do change cached state.
 */
#include "ui_support/measure.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <QTextOption>

#include <cmath>

namespace tw {

namespace {
constexpr double kUnboundedWidth = 1e6;
} // namespace

Measure::Measure(TextTheme textTheme, double textScale)
    : m_textTheme(std::move(textTheme))
    , m_textScale(textScale) {}

QSizeF Measure::computeTextSize(const QString &text, const TextStyle &style,
                                std::optional<int> maxLines, Qt::LayoutDirection direction,
                                double maxWidth) const {
    ++m_layoutCount;
    QFont font = style.font;
    // A font sized in points reports a pixel size of -1, so each kind is scaled in its own unit.
    // Pixel sizes are whole numbers of at least 1: 14 at scale 1.1 is 15.4 and becomes 15.
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, int(std::lround(font.pixelSize() * m_textScale))));
    else
        font.setPointSizeF(font.pointSizeF() * m_textScale);

    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(direction);
    option.setWrapMode(std::isinf(maxWidth) ? QTextOption::NoWrap
                                            : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(false);

    double width = 0;
    double height = 0;
    int lines = 0;
    layout.beginLayout();
    // Stops at the line limit or when the text is used up, so lines cut off by the limit add
    // nothing to the height. A limit of 0 lays out no line, and the height below is then that of
    // one line.
    while (!maxLines || lines < *maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // A line is laid out only once it has a width; "unbounded" is a
        // width no text reaches.
        line.setLineWidth(std::isinf(maxWidth) ? kUnboundedWidth : maxWidth);
        line.setPosition(QPointF(0, height));
        height += line.height();
        width = std::max(width, line.naturalTextWidth());
        ++lines;
    }
    layout.endLayout();
    if (lines == 0) // an empty text still takes one line
        height = QFontMetricsF(font).height();
    // Keeps the promise of the limit even where a line's natural width comes out larger.
    if (!std::isinf(maxWidth))
        width = std::min(width, maxWidth);
    return {width, height};
}

double Measure::lineHeight(const TextStyle &style, std::optional<double> &cache) const {
    // The letter stands for any short text that fits on one line; only the height is used.
    if (!cache)
        cache = computeTextSize(QStringLiteral("X"), style).height();
    return *cache;
}

double Measure::bodyLargeHeight() const {
    return lineHeight(m_textTheme.bodyLarge, m_bodyLargeHeight);
}

double Measure::bodyMediumHeight() const {
    return lineHeight(m_textTheme.bodyMedium, m_bodyMediumHeight);
}

double Measure::bodySmallHeight() const {
    return lineHeight(m_textTheme.bodySmall, m_bodySmallHeight);
}

double Measure::labelSmallHeight() const {
    return lineHeight(m_textTheme.labelSmall, m_labelSmallHeight);
}

} // namespace tw
