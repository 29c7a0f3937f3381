#pragma once

// Row heights of the live lists, computed ahead from text measurements so the
// view never lays a row out to size it. The rows draw their texts with the
// same styles at the same widths (live_row_delegate.h).

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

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
// one measuring width; a different width forgets them all. The page drops the
// heights of rows gone (keepOnly); no height of a shown row is ever pushed
// out by a newer one, so a layout never lays a shown row's text out again.
class RowHeightCache {
public:
    // True when the width differs from the stored one (the cache was cleared).
    bool setWidth(double width);
    double width() const { return m_width; }
    void clear();

    template <class Measurer> double get(const QString &key, Measurer &&measure) {
        const auto known = m_heights.constFind(key);
        if (known != m_heights.cend())
            return *known;
        const double height = measure();
        m_heights.insert(key, height);
        return height;
    }
    // Forgets every height but those of the rows (keyed by `keyOf`), once the
    // cache holds more than twice as many heights as there are rows (and
    // some): a pass over the rows now and then, not at each change.
    template <class Rows, class KeyOf> void keepOnly(const Rows &rows, KeyOf &&keyOf) {
        if (m_heights.size() <= 2 * qsizetype(rows.size()) + 100)
            return;
        QHash<QString, double> kept;
        kept.reserve(qsizetype(rows.size()));
        for (const auto &row : rows) {
            const QString key = keyOf(row);
            const auto known = m_heights.constFind(key);
            if (known != m_heights.cend())
                kept.insert(key, *known);
        }
        m_heights = std::move(kept);
    }
    qsizetype size() const { return m_heights.size(); }
    bool contains(const QString &key) const { return m_heights.contains(key); }

private:
    double m_width = 0;
    QHash<QString, double> m_heights;
};

} // namespace tw
