#include "widgets/scroll.h"

#include "ui_support/color_ext.h"
#include "widgets/context.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScroller>
#include <QScrollerProperties>
#include <QTextEdit>

#include <algorithm>

namespace tw {

namespace {
constexpr double kMinThumb = 24;
constexpr double kThumbRadius = 8;
} // namespace

CommonScrollBar::CommonScrollBar(Qt::Orientation orientation, QWidget *parent)
    : QScrollBar(orientation, parent) {
    setAttribute(Qt::WA_Hover);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setFocusPolicy(Qt::NoFocus);
}

CommonScrollBar *CommonScrollBar::attach(QAbstractScrollArea *area, Qt::Orientation orientation) {
    auto *bar = new CommonScrollBar(orientation, area);
    if (orientation == Qt::Vertical) {
        area->setVerticalScrollBar(bar);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    } else {
        area->setHorizontalScrollBar(bar);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
    return bar;
}

QSize CommonScrollBar::sizeHint() const {
    return orientation() == Qt::Vertical ? QSize(kThickness, 64) : QSize(64, kThickness);
}

QSize CommonScrollBar::minimumSizeHint() const {
    return orientation() == Qt::Vertical ? QSize(kThickness, int(kMinThumb))
                                         : QSize(int(kMinThumb), kThickness);
}

double CommonScrollBar::trackLength() const {
    return orientation() == Qt::Vertical ? height() : width();
}

double CommonScrollBar::thumbLength() const {
    const double track = trackLength();
    const double range = double(maximum()) - minimum();
    if (range <= 0)
        return track;
    const double share = double(pageStep()) / (range + pageStep());
    return std::clamp(track * share, std::min(kMinThumb, track), track);
}

QRectF CommonScrollBar::thumbRect() const {
    const double track = trackLength();
    const double length = thumbLength();
    const double range = double(maximum()) - minimum();
    double start = range > 0 ? (sliderPosition() - minimum()) / range * (track - length) : 0;
    const bool reversed = orientation() == Qt::Horizontal && layoutDirection() == Qt::RightToLeft &&
                          !invertedAppearance();
    if (reversed)
        start = track - length - start;
    if (orientation() == Qt::Vertical)
        return {0, start, double(width()), length};
    return {start, 0, length, double(height())};
}

double CommonScrollBar::along(const QPointF &point) const {
    return orientation() == Qt::Vertical ? point.y() : point.x();
}

void CommonScrollBar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme &scheme = colorScheme(this);
    const double radius = std::min(kThumbRadius, double(kThickness) / 2);
    QPainterPath track;
    track.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(track, toSoft(scheme.onSurface));
    QPainterPath thumb;
    thumb.addRoundedRect(thumbRect(), radius, radius);
    const bool active = m_dragging || underMouse();
    painter.fillPath(thumb, withOpacity(scheme.onSurfaceVariant, active ? 0.8 : 0.5));
}

void CommonScrollBar::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QRectF thumb = thumbRect();
    const double at = along(event->position());
    const double thumbStart = along(thumb.topLeft());
    if (thumb.contains(event->position())) {
        m_dragging = true;
        m_grabOffset = at - thumbStart;
        setSliderDown(true);
    } else {
        // A press on the track pages towards it.
        const bool before = at < thumbStart;
        const bool reversed = orientation() == Qt::Horizontal &&
                              layoutDirection() == Qt::RightToLeft && !invertedAppearance();
        triggerAction(before != reversed ? SliderPageStepSub : SliderPageStepAdd);
    }
    update();
    event->accept();
}

void CommonScrollBar::mouseMoveEvent(QMouseEvent *event) {
    if (!m_dragging) {
        event->ignore();
        return;
    }
    const double free = trackLength() - thumbLength();
    const double range = double(maximum()) - minimum();
    if (free <= 0 || range <= 0)
        return;
    double start = along(event->position()) - m_grabOffset;
    const bool reversed = orientation() == Qt::Horizontal && layoutDirection() == Qt::RightToLeft &&
                          !invertedAppearance();
    if (reversed)
        start = free - start;
    const double share = std::clamp(start / free, 0.0, 1.0);
    setSliderPosition(minimum() + int(std::lround(share * range)));
    event->accept();
}

void CommonScrollBar::mouseReleaseEvent(QMouseEvent *event) {
    if (m_dragging) {
        m_dragging = false;
        setSliderDown(false);
        update();
    }
    event->accept();
}

void BaseScrollBehavior::apply(QAbstractScrollArea *area) {
    if (!area || qobject_cast<QPlainTextEdit *>(area) || qobject_cast<QTextEdit *>(area))
        return;
    QWidget *viewport = area->viewport();
    QScroller::grabGesture(viewport, QScroller::LeftMouseButtonGesture);
    QScroller *scroller = QScroller::scroller(viewport);
    QScrollerProperties properties = scroller->scrollerProperties();
    const QVariant off = QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff);
    properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy, off);
    properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy, off);
    properties.setScrollMetric(QScrollerProperties::OvershootDragDistanceFactor, 0.0);
    properties.setScrollMetric(QScrollerProperties::OvershootScrollDistanceFactor, 0.0);
    // QScroller counts speeds in metres a second on the screen.
    const QScreen *screen = area->screen() ? area->screen() : QGuiApplication::primaryScreen();
    const double dotsPerMetre = (screen ? screen->physicalDotsPerInch() : 96.0) / 0.0254;
    const double pixelsPerDot = screen ? screen->devicePixelRatio() : 1.0;
    properties.setScrollMetric(QScrollerProperties::MinimumVelocity,
                               kMinimumFlingSpeed * pixelsPerDot / dotsPerMetre);
    scroller->setScrollerProperties(properties);
}

namespace {
class ScrollAreaWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Polish) {
            if (auto *area = qobject_cast<QAbstractScrollArea *>(watched);
                area &&
                (qobject_cast<QScrollArea *>(area) || qobject_cast<QAbstractItemView *>(area)))
                BaseScrollBehavior::apply(area);
        }
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

void BaseScrollBehavior::installAppWide() {
    static ScrollAreaWatcher *watcher = nullptr;
    if (watcher || !qApp)
        return;
    watcher = new ScrollAreaWatcher(qApp);
    qApp->installEventFilter(watcher);
}

} // namespace tw
