/*
 * Splits a tall rounded rectangle, in device pixels, into a top end, a stack of plain rectangles
 * and a bottom end. The ends take up the curves and the fractional edges, so the rectangles can
 * start and stop on whole lines. Short shapes, shapes with no straight line to spare and
 * unsuitable transforms get a single path fill. Once the painter is saved, each way out has to
 * restore it.
 */
#include "widgets/banded_fill.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace tw {

namespace {

// Under the raster engine's 96: a rectangle on whole lines is one span a
// line. The rounded ends are a few lines each.
constexpr int kBandDeviceLines = 64;

void fillWhole(QPainter &painter, const QRectF &rect, double radius, const QColor &colour) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, colour);
}

} // namespace

// Goes clockwise from the inner line round both corners and back. Qt counts arc angles
// counter-clockwise from three o'clock, hence the sweeps of -90: at the top the left corner runs
// from 180 to 90, the right one from 90 to 0.
QPainterPath roundedEndPath(const QRectF &rect, double radius, double inner, RoundedEnd end) {
    const double diameter = 2 * radius;
    QPainterPath path;
    if (end == RoundedEnd::top) {
        path.moveTo(rect.left(), inner);
        path.lineTo(rect.left(), rect.top() + radius);
        path.arcTo(QRectF(rect.left(), rect.top(), diameter, diameter), 180, -90);
        path.lineTo(rect.right() - radius, rect.top());
        path.arcTo(QRectF(rect.right() - diameter, rect.top(), diameter, diameter), 90, -90);
        path.lineTo(rect.right(), inner);
    } else {
        path.moveTo(rect.right(), inner);
        path.lineTo(rect.right(), rect.bottom() - radius);
        path.arcTo(QRectF(rect.right() - diameter, rect.bottom() - diameter, diameter, diameter), 0,
                   -90);
        path.lineTo(rect.left() + radius, rect.bottom());
        path.arcTo(QRectF(rect.left(), rect.bottom() - diameter, diameter, diameter), 270, -90);
        path.lineTo(rect.left(), inner);
    }
    path.closeSubpath();
    return path;
}

void fillRoundedRectInBands(QPainter &painter, const QRectF &rect, double radius,
                            const QColor &colour) {
    // Leaves before save(), and keeps the clamp's upper bound below from turning negative.
    if (rect.isEmpty())
        return;
    // A larger radius would make the corners overlap: 8 by 100 with radius 10 gets 4.
    radius = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The bands are laid on device lines; a rotated, mirrored or unevenly
    // scaled painter (a transition) takes the one fill.
    const QTransform device = painter.deviceTransform();
    // Transform types rise in complexity, so this admits translation and scaling at most. A
    // positive m22 equal to m11 excludes mirroring and stretching, and one factor can then scale
    // the radius.
    const bool plain = device.type() <= QTransform::TxScale && device.m22() > 0 &&
                       qFuzzyCompare(device.m11(), device.m22());
    const QRectF onDevice = device.mapRect(rect);
    if (!plain || onDevice.height() < kBandDeviceLines) {
        fillWhole(painter, rect, radius, colour);
        painter.restore();
        return;
    }
    const double deviceRadius = radius * device.m22();
    // Rounding inwards keeps the curves out of the bands. From 10.5 to 200.5 with radius 4, the
    // ends stop at 15 and 196.
    const int topInner = int(std::ceil(onDevice.top() + deviceRadius));
    const int bottomInner = int(std::floor(onDevice.bottom() - deviceRadius));
    // In device pixels from here on; the straight part between the ends is
    // laid on whole device lines.
    painter.setWorldTransform(QTransform());
    // With the world transform reset, deviceTransform() holds only what remains, such as a
    // viewport mapping; its inverse cancels that. Without the reset the old world transform would
    // be cancelled too, although it no longer applies.
    painter.setWorldTransform(painter.deviceTransform().inverted());
    // True when the ends meet, as for a circle 80 across with radius 40.
    if (bottomInner <= topInner) {
        fillWhole(painter, onDevice, deviceRadius, colour);
        painter.restore();
        return;
    }
    painter.fillPath(roundedEndPath(onDevice, deviceRadius, topInner, RoundedEnd::top), colour);
    // Each band starts where the last one ended: 15 to 196 gives 15-79, 79-143 and 143-196.
    for (int line = topInner; line < bottomInner; line += kBandDeviceLines) {
        const int end = std::min(line + kBandDeviceLines, bottomInner);
        painter.fillRect(QRectF(onDevice.left(), line, onDevice.width(), end - line), colour);
    }
    painter.fillPath(roundedEndPath(onDevice, deviceRadius, bottomInner, RoundedEnd::bottom),
                     colour);
    painter.restore();
}

} // namespace tw
