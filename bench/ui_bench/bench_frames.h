#pragma once

// What the ui-bench measurements share: the statistics of a series, the
// report line, and a frame (the whole window rendered into an image).

#include "bench_rows.h"

#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QString>
#include <QTextStream>
#include <QWidget>

#include <algorithm>
#include <numeric>

namespace tw {
class ManualAnimationClock;
}

namespace tw::bench {

inline constexpr int kFrameMs = 16;

struct Stats {
    QList<double> samples;
    void add(double ms) { samples.append(ms); }
    double max() const {
        return samples.isEmpty() ? 0 : *std::max_element(samples.begin(), samples.end());
    }
    double mean() const {
        return samples.isEmpty()
                   ? 0
                   : std::accumulate(samples.begin(), samples.end(), 0.0) / samples.size();
    }
    double median() const {
        if (samples.isEmpty())
            return 0;
        QList<double> sorted = samples;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
};

inline QTextStream &out() {
    static QTextStream stream(stdout);
    return stream;
}

inline void report(const QString &name, const Stats &stats) {
    out() << qSetFieldWidth(44) << Qt::left << name << qSetFieldWidth(0)
          << QStringLiteral("median %1 ms  mean %2 ms  max %3 ms  (%4 samples)")
                 .arg(stats.median(), 0, 'f', 2)
                 .arg(stats.mean(), 0, 'f', 2)
                 .arg(stats.max(), 0, 'f', 2)
                 .arg(stats.samples.size())
          << Qt::endl;
}

// The harness's row for a route: the median of `stats` with its smallest and
// largest, against the goal of 16 ms that every sample must meet.
inline void reportRow(const QString &name, const Stats &stats) {
    Runs runs;
    runs.values = stats.samples;
    printRow(QStringLiteral("ui-bench: ") + name, msText(runs), QStringLiteral("every <= 16 ms"),
             runs.max() <= kFrameMs);
}

inline Stats joined(const Stats &a, const Stats &b) {
    Stats both = a;
    both.samples.append(b.samples);
    return both;
}

// One frame: the whole window rendered into an image of its size (every
// visible widget painted; a pessimistic frame, as after an expose).
inline double renderFrame(QWidget &window, QImage &frame) {
    QElapsedTimer timer;
    timer.start();
    frame.fill(Qt::transparent);
    window.render(&frame);
    return msSince(timer);
}

inline QImage frameFor(const QWidget &window) {
    const qreal ratio = window.devicePixelRatioF();
    QImage frame(window.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(ratio);
    return frame;
}

// Scrolling a 5,000-row list of ListRowDelegate rows (list_scroll_bench.cpp).
void benchListScrolling(ManualAnimationClock &clock, int rounds);

} // namespace tw::bench
