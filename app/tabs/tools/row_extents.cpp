/*
 * Computes row heights in two steps: a content height, which needs text layout and is worth
 * caching, and an extent, which adds fixed parts and is cheap to repeat. RowHeightCache keeps the
 * first step's results for one width.
 */
#include "tabs/tools/row_extents.h"

#include "models/clash_runtime.h"
#include "models/log.h"
#include "ui_support/measure.h"

#include <cmath>

namespace tw::rowExtent {

double measuringWidth(double availableWidth, bool processShown) {
    return availableWidth - kSideSpace - (processShown ? kProcessSpace : 0);
}

double connectionContentHeight(const Measure &measure, const Connection &connection,
                               double measuringWidth) {
    const TextTheme &texts = measure.textTheme();
    const double a = measure
                         .computeTextSize(connection.desc(), texts.bodyLarge, std::nullopt,
                                          Qt::LeftToRight, std::max(1.0, measuringWidth))
                         .height();
    const auto n = double(connection.chains.size());
    // The names are measured as one joined text, in the width left after gaps and 24 per chip.
    // Three chains at 400 leave 400 - 12 - 72 = 316; many chains can bring this below zero, hence
    // the minimum of 1 below.
    const double chainsWidth = measuringWidth - (n - 1) * kChipSpacing - n * kChipHeight;
    const double b = measure
                         .computeTextSize(connection.chains.join(QString()), texts.bodyMedium,
                                          std::nullopt, Qt::LeftToRight, std::max(1.0, chainsWidth))
                         .height();
    const double lineHeight = measure.bodyMediumHeight();
    const double lines = lineHeight > 0 ? std::round(b / lineHeight) : 1;
    // Each line after the first adds another 24: two lines of 20 give 40 + 24 + 24 = 88 on top of
    // the description.
    return a + b + kChipHeight + (lines - 1) * kChipHeight;
}

double connectionExtent(const Measure &measure, double contentHeight) {
    return contentHeight + measure.bodyMediumHeight() + 32;
}

double logContentHeight(const Measure &measure, const QString &payload, double measuringWidth) {
    return measure
        .computeTextSize(payload, measure.textTheme().bodyLarge, std::nullopt, Qt::LeftToRight,
                         std::max(1.0, measuringWidth))
        .height();
}

double logExtent(const Measure &measure, double contentHeight) {
    return contentHeight + measure.bodySmallHeight() + 8 + measure.bodyMediumHeight() + 40;
}

} // namespace tw::rowExtent

namespace tw {

bool RowHeightCache::setWidth(double width) {
    if (width == m_width)
        return false;
    m_width = width;
    m_heights.clear();
    return true;
}

void RowHeightCache::clear() {
    // With the width back at 0, the next real width counts as a change.
    m_width = 0;
    m_heights.clear();
}

} // namespace tw
