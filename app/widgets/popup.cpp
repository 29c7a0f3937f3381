/*
 * Opens a popup next to a target widget and keeps it there. CommonPopupBox wraps the target,
 * records its place in the window and pushes a CommonPopupRoute; the route listens for later
 * offset changes and lays the popup out again. Free functions do the placing in coordinates
 * relative to the area, and the side they choose also decides from which corner the animation
 * grows.
 */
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

// Below is preferred, and above is taken only if the popup fits there whole. In an area 600 high,
// a popup of 200 under a target at 300 to 339 ends at 540, within the limit of 584; with the
// target at 400 to 439 it would end at 640, so it opens above, at 200.
bool popupOpensAbove(const QSize &area, const QSize &popup, const QRect &target) {
    const bool fitsBelow = target.bottom() + 1 + popup.height() <= area.height() - kEdgeGap;
    const bool fitsAbove = target.top() - popup.height() >= 0;
    return !fitsBelow && fitsAbove;
}

QPoint popupPosition(const QSize &area, const QSize &popup, const QRect &target,
                     Qt::LayoutDirection direction) {
    int y = 0;
    if (popupOpensAbove(area, popup, target))
        y = target.top() - popup.height();
    else
        y = std::max(0, std::min(target.bottom() + 1, area.height() - kEdgeGap - popup.height()));
    if (direction == Qt::RightToLeft) {
        // The mirror image: grows rightwards from the target's left edge,
        // kept 16 from the left edge and never beyond the right one.
        const int x = std::min(area.width() - popup.width(), std::max(target.left(), kEdgeGap));
        return {x, y};
    }
    // The popup's right edge lines up with the target's, at least 16 from the area's edge. The
    // outer max wins for a popup that is too wide, which then starts at 0.
    const int x = std::max(
        0, std::min(target.right() + 1 - popup.width(), area.width() - kEdgeGap - popup.width()));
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
    // Later offsets arrive by signal; the one valid at construction was read above. The route is
    // the connection's context, so the connection ends with it.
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

QRect CommonPopupRoute::targetRect() const {
    QPoint offset = m_offset;
    // The box stores its offset in window coordinates, while the route lays out in the
    // navigator's.
    if (Navigator *nav = navigator())
        offset = nav->mapFrom(nav->window(), offset);
    return QRect(offset, m_box ? m_box->size() : QSize());
}

CommonPopupRoute::Look CommonPopupRoute::lookAt(double t) {
    static const QEasingCurve easeIn = cubicCurve(0.42, 0.0, 1.0, 1.0);
    // Progress 0 gives 0.1, 0.8 and -10, progress 1 gives 1, 1 and 0; an eased value of 0.5 gives
    // 0.55, 0.9 and -5.
    const double e = easeIn.valueForProgress(std::clamp(t, 0.0, 1.0));
    return Look{0.1 + 0.9 * e, 0.8 + 0.2 * e, -10 * (1 - e)};
}

void CommonPopupRoute::relayout() {
    // Until placeContent() has been given an area there is nothing to place again.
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
    const QRect target = targetRect();
    // Placed again only when something it depends on changed.
    if (m_placed && area == m_area && size == m_size && target == m_placedTarget)
        return;
    m_placed = true;
    m_area = area;
    m_size = size;
    m_placedTarget = target;
    ++m_layoutCount;
    // The placing functions count from the area's corner, so the target is shifted in here and the
    // result is shifted back below.
    const QRect inArea = target.translated(-area.topLeft());
    m_above = popupOpensAbove(area.size(), size, inArea);
    const QPoint position = popupPosition(area.size(), size, inArea, direction());
    popup->setGeometry(QRect(area.topLeft() + position, size));
}

void CommonPopupRoute::paintSnapshot(QPainter &painter, const QPixmap &snapshot,
                                     const QRect &geometry, double value) {
    const Look look = lookAt(value);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Scaled about the end corner next to the target (top-right below it,
    // bottom-right above it; left in right-to-left), coming from the
    // target's side while it grows in.
    const QPointF corner(direction() == Qt::RightToLeft ? geometry.left() : geometry.right() + 1,
                         m_above ? geometry.bottom() + 1 : geometry.top());
    // shiftY runs from -10 to 0. Below the target the popup thus starts 10 higher, above it the
    // sign flips and it starts 10 lower: nearer the target both times.
    painter.translate(corner + QPointF(0, m_above ? -look.shiftY : look.shiftY));
    painter.scale(look.scale, look.scale);
    painter.translate(-corner);
    const QRectF target(geometry);
    // The shadow gets its opacity as an argument, before the painter's own opacity is lowered for
    // the snapshot.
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
    // With the target's size policy the box takes part in a layout as the target itself would.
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
    // The task is not awaited: pop() returns while the popup is open, and the route's result is
    // dropped.
    QCoro::Task<std::optional<std::any>> detached =
        navigator->pushRoute(std::make_unique<CommonPopupRoute>(popup, this));
}

} // namespace tw
