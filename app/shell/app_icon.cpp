#include "shell/app_icon.h"

#include <QPainter>
#include <QPainterPath>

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

QIcon appIcon() {
    QIcon icon;
    for (int size : {16, 20, 24, 32, 40, 48, 64, 128, 256})
        icon.addPixmap(appIconPixmap(size));
    return icon;
}

} // namespace tw
