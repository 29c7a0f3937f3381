#pragma once

// Text measurement against the app's type scale, for list pages that compute
// row heights before laying rows out and for texts that need to know whether
// they fit. One instance, made by the root view and held by the global state.

#include "ui_support/text_style.h"

#include <QSizeF>
#include <QString>

#include <limits>
#include <optional>

namespace tw {

class Measure {
public:
    // `textScale` multiplies every font size, as the platform's text scale
    // factor did when the root view was made.
    explicit Measure(TextTheme textTheme, double textScale = 1.0);

    // The laid-out size of the text in the style, at most `maxLines` lines
    // (all when none) and at most `maxWidth` wide.
    QSizeF computeTextSize(const QString &text, const TextStyle &style,
                           std::optional<int> maxLines = std::nullopt,
                           Qt::LayoutDirection direction = Qt::LeftToRight,
                           double maxWidth = std::numeric_limits<double>::infinity()) const;

    // Height of one line in these styles, measured at the first call and
    // kept: a later theme or text-scale change is not seen by them.
    double bodyLargeHeight() const;
    double bodyMediumHeight() const;
    double bodySmallHeight() const;
    double labelSmallHeight() const;

    const TextTheme &textTheme() const { return m_textTheme; }
    double textScale() const { return m_textScale; }

    // How many texts this instance has laid out (for tests of the caches).
    int layoutCount() const { return m_layoutCount; }

private:
    double lineHeight(const TextStyle &style, std::optional<double> &cache) const;

    TextTheme m_textTheme;
    double m_textScale;
    mutable std::optional<double> m_bodyLargeHeight;
    mutable std::optional<double> m_bodyMediumHeight;
    mutable std::optional<double> m_bodySmallHeight;
    mutable std::optional<double> m_labelSmallHeight;
    mutable int m_layoutCount = 0;
};

} // namespace tw
