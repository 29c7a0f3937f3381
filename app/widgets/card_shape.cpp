#include "widgets/card_shape.h"

#include "common/color_scheme.h"
#include "widgets/state_layer.h"

#include <QCache>
#include <QCoreApplication>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QThread>

#include <algorithm>
#include <array>
#include <cmath>

namespace tw {

namespace {

// A few pages of cards in two or three looks each, at a ratio of two: some
// 8 MB. A shape larger than a quarter of that is drawn each time.
constexpr qsizetype kCacheKiB = 8 * 1024;
constexpr qsizetype kLargestKiB = kCacheKiB / 4;

struct ShapeKey {
    // In device pixels: where the shape starts inside its first pixel, and
    // its size; the ratio it is drawn at.
    QPointF offset;
    QSizeF size;
    double ratio = 1;
    // The fill, border and ring colours; an absent fill or ring is 0, its
    // bit (1 the fill, 2 the ring) clear in `parts`.
    std::array<quint64, 3> colours{};
    unsigned parts = 0;
    double borderWidth = 1;
    double radius = 12;

    bool operator==(const ShapeKey &other) const = default;
};

size_t qHash(const ShapeKey &key, size_t seed = 0) {
    return qHashMulti(seed, key.offset.x(), key.offset.y(), key.size.width(), key.size.height(),
                      key.ratio, key.colours[0], key.colours[1], key.colours[2], key.parts,
                      key.borderWidth, key.radius);
}

QCache<ShapeKey, QImage> &cache() {
    static QCache<ShapeKey, QImage> shapes(kCacheKiB);
    return shapes;
}

// Whether a copy would land on the pixels a drawing would: only a move and
// the device's own pixel ratio, full opacity, painted over what is there,
// on the application's thread (the cache is not shared between threads).
bool copyable(const QPainter &painter) {
    const QCoreApplication *application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread())
        return false;
    if (painter.opacity() < 1.0 ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    const QTransform &device = painter.deviceTransform();
    if (device.type() > QTransform::TxScale)
        return false;
    const double ratio = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
    return qFuzzyCompare(device.m11(), ratio) && qFuzzyCompare(device.m22(), ratio);
}

} // namespace

void drawCardLook(QPainter &painter, const QRectF &rect, const CardShapeLook &look) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double inset = look.borderWidth / 2;
    const QRectF box = rect.adjusted(inset, inset, -inset, -inset);
    const double corner = std::max(0.0, look.radius - inset);
    QPainterPath shape;
    shape.addRoundedRect(box, corner, corner);
    if (look.fill.isValid())
        painter.fillPath(shape, look.fill);
    painter.setPen(QPen(look.border, look.borderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    if (look.ring.isValid()) {
        QPainterPath ring;
        const double ringCorner = std::max(0.0, look.radius - 1);
        ring.addRoundedRect(rect.adjusted(1, 1, -1, -1), ringCorner, ringCorner);
        paintFocusRing(painter, ring, look.ring);
    }
    painter.restore();
}

CardShapeLook listCardLook(const ColorScheme &scheme, bool focused) {
    CardShapeLook look;
    look.fill = scheme.surfaceContainerLow;
    look.border = Qt::transparent;
    look.borderWidth = 0;
    if (focused)
        look.ring = scheme.primary;
    return look;
}

void paintCardLook(QPainter &painter, const QRectF &rect, const CardShapeLook &look) {
    if (rect.isEmpty() || !copyable(painter)) {
        drawCardLook(painter, rect, look);
        return;
    }
    const QTransform &device = painter.deviceTransform();
    const double ratio = device.m11();
    const QPointF origin = device.map(rect.topLeft());
    const QPointF pixel(std::floor(origin.x()), std::floor(origin.y()));
    ShapeKey key;
    key.offset = origin - pixel;
    key.size = rect.size() * ratio;
    key.ratio = ratio;
    key.parts = (look.fill.isValid() ? 1u : 0u) | (look.ring.isValid() ? 2u : 0u);
    key.colours = {look.fill.isValid() ? quint64(look.fill.rgba64()) : 0,
                   quint64(look.border.rgba64()),
                   look.ring.isValid() ? quint64(look.ring.rgba64()) : 0};
    key.borderWidth = look.borderWidth;
    key.radius = look.radius;

    const QSize size(int(std::ceil(key.offset.x() + key.size.width())),
                     int(std::ceil(key.offset.y() + key.size.height())));
    const qsizetype kib = qsizetype(size.width()) * size.height() * 4 / 1024 + 1;
    if (kib > kLargestKiB) {
        drawCardLook(painter, rect, look);
        return;
    }
    const QImage *picture = cache().object(key);
    if (!picture) {
        auto made = std::make_unique<QImage>(size, QImage::Format_ARGB32_Premultiplied);
        made->fill(Qt::transparent);
        {
            QPainter onto(made.get());
            // The same device pixels as on the painter, moved by whole pixels.
            onto.setTransform(QTransform(ratio, 0, 0, ratio, key.offset.x(), key.offset.y()));
            drawCardLook(onto, QRectF(QPointF(0, 0), rect.size()), look);
        }
        picture = made.get();
        cache().insert(key, made.release(), kib);
    }
    painter.save();
    // Device pixels: the world undoes whatever lies between it and the device.
    painter.setWorldTransform(QTransform());
    painter.setWorldTransform(painter.deviceTransform().inverted());
    // A smooth hint sends even an unscaled copy through the span path.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(pixel, *picture);
    painter.restore();
}

int keptCardShapes() {
    return int(cache().count());
}

void forgetCardShapes() {
    cache().clear();
}

} // namespace tw
