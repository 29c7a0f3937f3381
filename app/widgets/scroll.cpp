/*
 * Draws and drives the kit's scroll bar and gives scroll areas and item views drag scrolling
 * through QScroller. Painting, hit testing and dragging take the thumb from one calculation,
 * scrollBarLook::thumbRect, so a press meets the thumb exactly where it is drawn. A press on the
 * thumb stores the grab offset that the moves use until release; a press elsewhere pages. Drag
 * scrolling does not depend on the bar: an application-wide event filter applies it to an area
 * when Qt polishes it.
 */
#include "widgets/scroll.h"

#include "ui_support/color_ext.h"
#include "widgets/banded_fill.h"
#include "widgets/context.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScroller>
#include <QScrollerProperties>
#include <QTextEdit>

#include <algorithm>

namespace tw {

namespace {
// An upper limit: paint() lowers it for bars thinner than 16.
constexpr double kThumbRadius = 8;
} // namespace

// The thumb's share of the track is the page's share of the whole content, and its start is the
// position's share of the free track. With a track of 200, range 0 to 300, page 100 and position
// 100, the thumb is 50 long and starts at 50; reversed it starts at 100.
QRectF scrollBarLook::thumbRect(const QRectF &track, Qt::Orientation orientation, int minimum,
                                int maximum, int pageStep, int position, bool reversed) {
    const bool vertical = orientation == Qt::Vertical;
    const double length = vertical ? track.height() : track.width();
    // Subtracting as double keeps a very wide range from overflowing int.
    const double range = double(maximum) - minimum;
    double thumb = length;
    if (range > 0) {
        const double share = double(pageStep) / (range + pageStep);
        // The inner min keeps the lower bound from passing the upper one, which std::clamp does
        // not allow: on a track of 10 the thumb is 10, not 24.
        thumb = std::clamp(length * share, std::min(kMinThumb, length), length);
    }
    double start = range > 0 ? (position - minimum) / range * (length - thumb) : 0;
    if (reversed)
        start = length - thumb - start;
    if (vertical)
        return {track.left(), track.top() + start, track.width(), thumb};
    return {track.left() + start, track.top(), thumb, track.height()};
}

// The radius stops at half the shorter side, so a bar 8 thick gets ends of radius 4.
void scrollBarLook::paint(QPainter &painter, const QRectF &track, const QRectF &thumb,
                          const ColorScheme &scheme, bool active) {
    // A bar is the height of its list: filled in one piece, each frame that
    // draws it would wait on the raster engine's thread pool.
    const double radius = std::min({kThumbRadius, track.width() / 2, track.height() / 2});
    fillRoundedRectInBands(painter, track, radius, toSoft(scheme.onSurface));
    fillRoundedRectInBands(painter, thumb, radius,
                           withOpacity(scheme.onSurfaceVariant, active ? 0.8 : 0.5));
}

CommonScrollBar::CommonScrollBar(Qt::Orientation orientation, QWidget *parent)
    : QScrollBar(orientation, parent) {
    // Makes Qt repaint on enter and leave; paintEvent reads underMouse() for the thumb's strength.
    setAttribute(Qt::WA_Hover);
    // QScrollBar declares itself opaque. This one leaves its corners, or the whole bar, unpainted,
    // so Qt must first draw what lies behind.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setFocusPolicy(Qt::NoFocus);
}

// The area takes ownership of the new bar and deletes the one it replaces, so pointers and
// connections to the old bar end here. Attach before connecting to the area's bar.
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

// Along its length the bar asks for at least one smallest thumb.
QSize CommonScrollBar::minimumSizeHint() const {
    return orientation() == Qt::Vertical ? QSize(kThickness, int(scrollBarLook::kMinThumb))
                                         : QSize(int(scrollBarLook::kMinThumb), kThickness);
}

double CommonScrollBar::trackLength() const {
    return orientation() == Qt::Vertical ? height() : width();
}

double CommonScrollBar::thumbLength() const {
    const QRectF thumb = thumbRect();
    return orientation() == Qt::Vertical ? thumb.height() : thumb.width();
}

// Right to left mirrors a horizontal bar, and an inverted appearance cancels that. The press and
// move handlers repeat this condition; the three must agree, or the thumb would run away from the
// pointer. sliderPosition() is used because it follows a drag even when value() lags with tracking
// off.
QRectF CommonScrollBar::thumbRect() const {
    const bool reversed = orientation() == Qt::Horizontal && layoutDirection() == Qt::RightToLeft &&
                          !invertedAppearance();
    return scrollBarLook::thumbRect(QRectF(rect()), orientation(), minimum(), maximum(), pageStep(),
                                    sliderPosition(), reversed);
}

double CommonScrollBar::along(const QPointF &point) const {
    return orientation() == Qt::Vertical ? point.y() : point.x();
}

void CommonScrollBar::paintEvent(QPaintEvent *) {
    // Nothing to scroll: nothing to show (a thumb the length of the track
    // would say there is).
    if (maximum() <= minimum())
        return;
    QPainter painter(this);
    scrollBarLook::paint(painter, QRectF(rect()), thumbRect(), colorScheme(this),
                         m_dragging || underMouse());
}

void CommonScrollBar::mousePressEvent(QMouseEvent *event) {
    // Ignored presses travel on to the parent widget.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QRectF thumb = thumbRect();
    const double at = along(event->position());
    const double thumbStart = along(thumb.topLeft());
    if (thumb.contains(event->position())) {
        m_dragging = true;
        // Keeps the grabbed point under the pointer: a thumb starting at 50 and pressed at 60
        // gives 10, which each move subtracts again.
        m_grabOffset = at - thumbStart;
        setSliderDown(true);
    } else {
        // A press on the track pages towards it.
        const bool before = at < thumbStart;
        const bool reversed = orientation() == Qt::Horizontal &&
                              layoutDirection() == Qt::RightToLeft && !invertedAppearance();
        // Before the thumb means smaller values, except on a reversed bar, where larger values lie
        // to the left. A held press pages just once, as nothing here repeats it.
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
    // A thumb filling the track has nowhere to go, and the division below would be by zero.
    if (free <= 0 || range <= 0)
        return;
    double start = along(event->position()) - m_grabOffset;
    const bool reversed = orientation() == Qt::Horizontal && layoutDirection() == Qt::RightToLeft &&
                          !invertedAppearance();
    // Undoes the mirroring in thumbRect, so the share counts from the minimum again.
    if (reversed)
        start = free - start;
    const double share = std::clamp(start / free, 0.0, 1.0);
    // The inverse of thumbRect: with 150 free, range 0 to 300 and a grab offset of 10, a pointer
    // at 85 gives start 75, share 0.5 and position 150. The clamp above holds the ends when the
    // pointer leaves the bar.
    setSliderPosition(minimum() + int(std::lround(share * range)));
    event->accept();
}

void CommonScrollBar::mouseReleaseEvent(QMouseEvent *event) {
    if (m_dragging) {
        m_dragging = false;
        // With tracking off, this is also when the slider's position becomes its value.
        setSliderDown(false);
        update();
    }
    event->accept();
}

// Does nothing for null or for text editors, where a left drag selects text.
void BaseScrollBehavior::apply(QAbstractScrollArea *area) {
    if (!area || qobject_cast<QPlainTextEdit *>(area) || qobject_cast<QTextEdit *>(area))
        return;
    QWidget *viewport = area->viewport();
    QScroller::grabGesture(viewport, QScroller::LeftMouseButtonGesture);
    QScroller *scroller = QScroller::scroller(viewport);
    // This is a copy; the changes count only once it is set back at the end.
    QScrollerProperties properties = scroller->scrollerProperties();
    const QVariant off = QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff);
    properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy, off);
    properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy, off);
    properties.setScrollMetric(QScrollerProperties::OvershootDragDistanceFactor, 0.0);
    properties.setScrollMetric(QScrollerProperties::OvershootScrollDistanceFactor, 0.0);
    // QScroller counts speeds in metres a second on the screen.
    const QScreen *screen = area->screen() ? area->screen() : QGuiApplication::primaryScreen();
    // An inch is 0.0254 metres. At 96 dots an inch and a pixel ratio of 1 there are about 3780
    // dots to the metre, so 20 pixels a second becomes about 0.0053 metres a second.
    const double dotsPerMetre = (screen ? screen->physicalDotsPerInch() : 96.0) / 0.0254;
    const double pixelsPerDot = screen ? screen->devicePixelRatio() : 1.0;
    properties.setScrollMetric(QScrollerProperties::MinimumVelocity,
                               kMinimumFlingSpeed * pixelsPerDot / dotsPerMetre);
    scroller->setScrollerProperties(properties);
}

namespace {
// Polish reaches a widget shortly before it is first shown, when its final class is known. The
// casts accept subclasses of QScrollArea and QAbstractItemView but leave out other
// QAbstractScrollArea types.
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

// Installs one watcher, owned by the application; later calls return early. Called before the
// application object exists, it does nothing and can be called again.
void BaseScrollBehavior::installAppWide() {
    static ScrollAreaWatcher *watcher = nullptr;
    if (watcher || !qApp)
        return;
    watcher = new ScrollAreaWatcher(qApp);
    qApp->installEventFilter(watcher);
}

} // namespace tw
