#pragma once

// Row heights of the live lists, computed ahead from text measurements so the
// view never lays a row out to size it. The rows draw their texts with the
// same styles at the same widths (live_row_delegate.h).

#include "common/fixed_map.h"

#include <QString>
#include <QStringList>

namespace tw {

class Measure;
struct Connection;
class Log;

namespace rowExtent {

// Space the rows keep beside their text.
constexpr int kSideSpace = 40;
// What a shown process name takes in addition (never shown on this platform).
constexpr int kProcessSpace = 60;
// Chip row: height and spacing.
constexpr int kChipHeight = 24;
constexpr int kChipSpacing = 6;

// The width texts are laid out at in a list `availableWidth` wide.
double measuringWidth(double availableWidth, bool processShown = false);

// A connection row's content: its description (body large) over the chip
// lines, the chain names counted as the lines they fill.
double connectionContentHeight(const Measure &measure, const Connection &connection,
                               double measuringWidth);
// The whole row of a connection: content, the process line and paddings.
double connectionExtent(const Measure &measure, double contentHeight);

// A log row's content: its payload (body large; "" when none).
double logContentHeight(const Measure &measure, const QString &payload, double measuringWidth);
// The whole row of a log line: content, time, level chip and paddings.
double logExtent(const Measure &measure, double contentHeight);

} // namespace rowExtent

// Measured content heights, kept per key (a connection's id, a payload) for
// one measuring width; a different width forgets them all.
class RowHeightCache {
public:
    // True when the width differs from the stored one (the cache was cleared).
    bool setWidth(double width);
    double width() const { return m_width; }
    void clear();

    template <class Measurer> double get(const QString &key, Measurer &&measure) {
        if (const std::optional<double> known = m_heights.get(key))
            return *known;
        const double height = measure();
        m_heights.put(key, height);
        return height;
    }
    qsizetype size() const { return m_heights.size(); }
    bool contains(const QString &key) const { return m_heights.contains(key); }

private:
    double m_width = 0;
    FixedMap<QString, double> m_heights;
};

} // namespace tw
