#include "widgets/popup.h"

#include "common/other.h"
#include "widgets/context.h"
#include "widgets/curves.h"
#include "widgets/elevation.h"

#include <QGuiApplication>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace tw {

namespace {
constexpr int kEdgeGap = 16;
constexpr double kElevation = 8;
constexpr double kPopupRadius = 12;
} // namespace

QPoint popupPosition(const QSize &area, const QSize &popup, const QPoint &anchor,
                     Qt::LayoutDirection direction) {
    const int y = std::max(0, std::min(anchor.y(), area.height() - kEdgeGap - popup.height()));
    if (direction == Qt::RightToLeft) {
        // The mirror image: grows rightwards from the anchor, kept 16 from
        // the left edge and never beyond the right one.
        const int x = std::min(area.width() - popup.width(), std::max(anchor.x(), kEdgeGap));
        return {x, y};
    }
    const int x =
        std::max(0, std::min(anchor.x() - popup.width(), area.width() - kEdgeGap - popup.width()));
    return {x, y};
}

QSize popupSize(const QWidget *popup) {
    // A fixed or minimum size holds over the hint (a widget without a layout
    // has none).
    return popup->sizeHint()
        .expandedTo(popup->minimumSizeHint())
        .expandedTo(popup->minimumSize())
        .boundedTo(popup->maximumSize());
}

CommonPopupRoute::CommonPopupRoute(QWidget *popup, CommonPopupBox *box)
    : ModalRoute(popup, kDuration, kDuration, Barrier{QColor(0, 0, 0, 0), other::id(), {}}, false)
    , m_box(box)
    , m_offset(box ? box->targetOffset() : QPoint()) {
    if (box)
        connect(box, &CommonPopupBox::targetOffsetChanged, this, [this](const QPoint &offset) {
            m_offset = offset;
            relayout();
        });
}

Qt::LayoutDirection CommonPopupRoute::direction() const {
    if (m_box)
        return m_box->layoutDirection();
    if (Navigator *nav = navigator())
        return nav->layoutDirection();
    return QGuiApplication::layoutDirection();
}

QPoint CommonPopupRoute::anchor() const {
    QPoint offset = m_offset;
    if (Navigator *nav = navigator())
        offset = nav->mapFrom(nav->window(), offset);
    if (direction() == Qt::RightToLeft) {
        // Mirrored: from the target's right edge, 48 towards its start.
        const int width = m_box ? m_box->width() : 0;
        return offset + QPoint(width - kAnchorShift.x(), kAnchorShift.y());
    }
    return offset + kAnchorShift;
}

CommonPopupRoute::Look CommonPopupRoute::lookAt(double t) {
    static const QEasingCurve easeIn = cubicCurve(0.42, 0.0, 1.0, 1.0);
    const double e = easeIn.valueForProgress(std::clamp(t, 0.0, 1.0));
    return Look{0.1 + 0.9 * e, 0.8 + 0.2 * e, -10 * (1 - e)};
}

void CommonPopupRoute::relayout() {
    if (m_area.isValid())
        placeContent(m_area, animation()->value());
    if (QWidget *h = host())
        h->update();
}

void CommonPopupRoute::placeContent(const QRect &area, double) {
    QWidget *popup = content();
    if (!popup)
        return;
    const QSize size = popupSize(popup);
    const QPoint target = anchor();
    // Placed again only when something it depends on changed.
    if (m_placed && area == m_area && size == m_size && target == m_placedAnchor)
        return;
    m_placed = true;
    m_area = area;
    m_size = size;
    m_placedAnchor = target;
    ++m_layoutCount;
    const QPoint position = popupPosition(area.size(), size, target - area.topLeft(), direction());
    popup->setGeometry(QRect(area.topLeft() + position, size));
}

void CommonPopupRoute::paintSnapshot(QPainter &painter, const QPixmap &snapshot,
                                     const QRect &geometry, double value) {
    const Look look = lookAt(value);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Scaled about the top corner at the anchor (top-right; top-left in
    // right-to-left), shifted up while it grows in.
    const QPointF corner(direction() == Qt::RightToLeft ? geometry.left() : geometry.right() + 1,
                         geometry.top());
    painter.translate(corner + QPointF(0, look.shiftY));
    painter.scale(look.scale, look.scale);
    painter.translate(-corner);
    const QRectF target(geometry);
    paintElevation(painter, target, kPopupRadius, kElevation, colorScheme(host()).shadow,
                   look.opacity);
    painter.setOpacity(look.opacity);
    painter.drawPixmap(target, snapshot, QRectF(snapshot.rect()));
    painter.restore();
}

void CommonPopupRoute::paintBeneathContent(QPainter &painter, const QRect &geometry) {
    paintElevation(painter, QRectF(geometry), kPopupRadius, kElevation, colorScheme(host()).shadow);
}

CommonPopupBox::CommonPopupBox(QWidget *target, PopupBuilder popup, QWidget *parent)
    : QWidget(parent)
    , m_target(target)
    , m_popup(std::move(popup)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (target)
        layout->addWidget(target);
    setSizePolicy(target ? target->sizePolicy() : sizePolicy());
}

void CommonPopupBox::setTargetOffset(const QPoint &offset) {
    if (offset == m_targetOffset)
        return;
    m_targetOffset = offset;
    emit targetOffsetChanged(offset);
}

void CommonPopupBox::pop() {
    // Not laid out (not shown): the last position serves.
    if (isVisible() && window())
        setTargetOffset(mapTo(window(), QPoint(0, 0)));
    QWidget *popup = m_popup ? m_popup() : nullptr;
    if (!popup)
        return;
    Navigator *navigator = navigatorFor(this, popup, "a popup");
    if (!navigator)
        return;
    QCoro::Task<std::optional<std::any>> detached =
        navigator->pushRoute(std::make_unique<CommonPopupRoute>(popup, this));
}

} // namespace tw
