#include "shell/app_icon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tw {

QPixmap appIconPixmap(int size, qreal devicePixelRatio) {
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF badge(0, 0, size, size);
    QLinearGradient sea(badge.topLeft(), badge.bottomRight());
    sea.setColorAt(0, QColor(0xFF1E88E5));
    sea.setColorAt(1, QColor(0xFF00897B));
    painter.setPen(Qt::NoPen);
    painter.setBrush(sea);
    painter.drawEllipse(badge);

    // Three waves, the lowest the widest.
    QPen wave(Qt::white, size * 0.075, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(wave);
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < 3; ++i) {
        const qreal y = size * (0.38 + 0.14 * i);
        const qreal inset = size * (0.26 - 0.05 * i);
        const qreal width = size - 2 * inset;
        QPainterPath path(QPointF(inset, y));
        path.cubicTo(QPointF(inset + width * 0.25, y - size * 0.09),
                     QPointF(inset + width * 0.25, y + size * 0.09),
                     QPointF(inset + width * 0.5, y));
        path.cubicTo(QPointF(inset + width * 0.75, y - size * 0.09),
                     QPointF(inset + width * 0.75, y + size * 0.09), QPointF(inset + width, y));
        painter.drawPath(path);
    }
    return pixmap;
}

namespace {

constexpr int kIconSizes[] = {16, 20, 24, 32, 40, 48, 64, 128, 256};

// Draws the badge at the size asked, when it is asked: nothing is drawn up
// front and no picture is kept, so an icon the window system never asks for
// (or asks for once, as X11 does for the window) costs no memory afterwards.
class AppIconEngine : public QIconEngine {
public:
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode,
               QIcon::State state) override {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const int side = std::min(rect.width(), rect.height());
        const QPixmap picture = pixmap(QSizeF(side * ratio, side * ratio).toSize(), mode, state);
        painter->drawPixmap(QRect(rect.topLeft(), QSize(side, side)), picture);
    }

    // `size` in device pixels; QIcon sets the pixel ratio on the result.
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
        const int side = std::max(1, std::min(size.width(), size.height()));
        QPixmap badge = appIconPixmap(side);
        if (mode == QIcon::Normal || mode == QIcon::Active)
            return badge;
        // The toolkit's own look for a disabled or selected icon.
        return QIcon(badge).pixmap(QSize(side, side), mode, state);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (int side : kIconSizes)
            sizes.append(QSize(side, side));
        return sizes;
    }

    QIconEngine *clone() const override { return new AppIconEngine; }
    QString key() const override { return QStringLiteral("tw-app-icon"); }
};

} // namespace

QIcon appIcon() {
    return QIcon(new AppIconEngine);
}

} // namespace tw
