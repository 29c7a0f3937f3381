/*
 * Turns a row into a full page and back by painting snapshots in a moving box, with the live
 * widgets swapped out while it moves. OpenContainer pushes an OpenContainerRoute; didPush()
 * measures the row, grabs row and page, and leaves an empty placeholder in the row's place. Each
 * animation step repaints the Host, which asks frameAt() for progress and opacities. On arrival
 * the real page is shown and the row's child stays hidden; didPop() grabs the page again and
 * measures the row one event cycle later. The dismissed status, or else the route's destructor,
 * gives the row back.
 */
#include "widgets/open_container.h"

#include "widgets/context.h"
#include "widgets/curves.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

namespace tw {

namespace {

// A weighted sequence of value ramps; `flipped` gives item i the weight of
// item n-1-i, which mirrors the timing when the animation runs backwards.
struct Ramp {
    double from;
    double to;
    // Relative share of the time: evaluate() divides by the sum, so the weights need not add up to
    // 1.
    double weight;
};

// Finds the ramp whose share of the time holds `t` and interpolates linearly inside it. With the
// opening sequence, t = 0.3 falls in the second ramp (0.2 to 0.4), halfway, and gives 0.5.
double evaluate(const QList<Ramp> &items, double t) {
    double total = 0;
    for (const Ramp &item : items)
        total += item.weight;
    double start = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const double end = start + items[i].weight / total;
        // The last ramp also takes t = 1, which is not below any end, and any rounding left over
        // in the sums.
        if (t < end || i == items.size() - 1) {
            // A ramp of zero weight has end equal to start; it jumps to its `to` value instead of
            // dividing by zero.
            const double local = items[i].weight > 0 ? (t - start) / (end - start) : 1.0;
            const double clamped = std::clamp(local, 0.0, 1.0);
            return items[i].from + (items[i].to - items[i].from) * clamped;
        }
        start = end;
    }
    return items.isEmpty() ? 0 : items.last().to;
}

QList<Ramp> flipped(const QList<Ramp> &items) {
    QList<Ramp> out = items;
    for (qsizetype i = 0; i < items.size(); ++i)
        out[i].weight = items[items.size() - 1 - i].weight;
    return out;
}

const QList<Ramp> &openOpacitySequence() {
    static const QList<Ramp> items{{0.0, 0.0, 0.2}, {0.0, 1.0, 0.2}, {1.0, 1.0, 0.6}};
    return items;
}

// The row stays opaque throughout; the page simply fades in on top of it.
const QList<Ramp> &closedOpacitySequence() {
    static const QList<Ramp> items{{1.0, 1.0, 1.0}};
    return items;
}

// An empty status compares unequal to both values, so "no status yet" counts as not running.
bool isRunningStatus(std::optional<AnimationStatus> status) {
    return status == AnimationStatus::forward || status == AnimationStatus::reverse;
}

} // namespace

Hideable::Hideable(QWidget *parent)
    : QWidget(parent) {}

void Hideable::setChild(QWidget *child) {
    if (m_child)
        m_child->removeEventFilter(this);
    m_child = child;
    if (child) {
        child->setParent(this);
        child->installEventFilter(this);
        child->setGeometry(rect());
    }
    // Copied once, so that a layout treats this widget as it would the child; a later change of
    // the child's policy is not followed.
    setSizePolicy(child ? child->sizePolicy() : sizePolicy());
    // Must come after setParent(), which hides a widget that changes its parent; sync() shows it
    // again if it should be seen.
    sync();
}

void Hideable::setPlaceholderSize(std::optional<QSize> size) {
    if (size == m_placeholder)
        return;
    m_placeholder = size;
    sync();
}

void Hideable::setChildVisible(bool visible) {
    if (visible == m_visible)
        return;
    m_visible = visible;
    sync();
}

// The child shows only when it is wanted and no placeholder stands in for it. Both setters end
// here, and the geometry update makes the surrounding layout read the new hints.
void Hideable::sync() {
    if (m_child)
        m_child->setVisible(m_visible && !m_placeholder);
    updateGeometry();
    update();
}

// Asks the child directly rather than through a layout, which would skip a hidden widget; that is
// how a hidden child keeps its space. A hint of 200x40 with a minimum height of 56 gives 200x56.
QSize Hideable::sizeHint() const {
    if (m_placeholder)
        return *m_placeholder;
    // A child's fixed or minimum size holds over its hint.
    return m_child ? m_child->sizeHint()
                         .expandedTo(m_child->minimumSize())
                         .boundedTo(m_child->maximumSize())
                   : QSize();
}

QSize Hideable::minimumSizeHint() const {
    if (m_placeholder)
        return *m_placeholder;
    return m_child ? m_child->minimumSizeHint().expandedTo(m_child->minimumSize()) : QSize();
}

bool Hideable::hasHeightForWidth() const {
    return !m_placeholder && m_child && m_child->hasHeightForWidth();
}

int Hideable::heightForWidth(int width) const {
    if (m_placeholder)
        return m_placeholder->height();
    return m_child ? m_child->heightForWidth(width) : -1;
}

void Hideable::resizeEvent(QResizeEvent *) {
    if (m_child)
        m_child->setGeometry(rect());
}

// No layout manages the child, so a change inside it has to be passed on by hand: a LayoutRequest
// at the child may mean new hints, and updateGeometry() makes the outer layout ask again. The
// event itself still reaches the child.
bool Hideable::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_child && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QWidget::eventFilter(watched, event);
}

OpenContainer::OpenContainer(ClosedViewBuilder closedViewBuilder, OpenPageBuilder openPageBuilder,
                             QWidget *parent)
    : QWidget(parent)
    , m_closedViewBuilder(std::move(closedViewBuilder))
    , m_openPageBuilder(std::move(openPageBuilder))
    , m_hideable(new Hideable(this)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_hideable);
    if (m_closedViewBuilder)
        m_hideable->setChild(m_closedViewBuilder(m_hideable, [this] {
            m_opening = openContainer(); // kept so the wait outlives the press
        }));
    // Only after setChild(), which is where the hideable takes over the closed view's policy.
    setSizePolicy(m_hideable->sizePolicy());
}

QCoro::Task<void> OpenContainer::openContainer() {
    Navigator *navigator = Navigator::of(this);
    if (!navigator || !m_openPageBuilder)
        co_return;
    QCoro::Task<std::optional<std::any>> pending =
        navigator->pushRoute(std::make_unique<OpenContainerRoute>(this));
    // Nothing after this wait reads the container, which may be gone by the time the page closes.
    co_await pending;
}

// Draws the transition; once the route has arrived it holds the live page.
class OpenContainerRoute::Host : public QWidget {
public:
    Host(OpenContainerRoute *route, QWidget *parent)
        : QWidget(parent)
        , m_route(route) {}

protected:
    void paintEvent(QPaintEvent *) override {
        const ValueAnimator *animation = m_route->animation();
        if (animation->status() == AnimationStatus::completed ||
            animation->status() == AnimationStatus::dismissed)
            return;
        // Outside a running transition nothing is painted: the live page covers the host, or the
        // row is back in its list.
        const Frame frame =
            frameAt(animation->value(), animation->status(), m_route->transitionWasInterrupted());
        const QRectF box = m_route->currentRect();
        if (box.isEmpty())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRect(box);
        painter.setClipPath(clip);
        // The colour sequence runs between two equal colours: the surface.
        painter.fillRect(box, colorScheme(this).surface);
        // Snapshots scale by width alone and keep their proportions; the clip cuts what is too
        // tall. For a row 400x56 and a page 800x600, halfway the box is 600x328: the page is drawn
        // at 600x450 and cut, the row at 600x84.
        const double scale =
            m_route->m_endRect.width() > 0 ? box.width() / m_route->m_endRect.width() : 1.0;
        // Right after a pop the placeholder is not set until the delayed measurement, and never if
        // the row is gone; until then only the surface and the page are drawn.
        const bool placeholderSet = m_route->m_container && m_route->m_container->hideable() &&
                                    m_route->m_container->hideable()->placeholderSize();
        if (placeholderSet && !m_route->m_closedSnapshot.isNull()) {
            const double closedScale =
                m_route->m_beginRect.width() > 0 ? box.width() / m_route->m_beginRect.width() : 1.0;
            painter.save();
            painter.setOpacity(frame.closedOpacity);
            painter.drawPixmap(QRectF(box.topLeft(), m_route->m_beginRect.size() * closedScale),
                               m_route->m_closedSnapshot, QRectF(m_route->m_closedSnapshot.rect()));
            painter.restore();
        }
        if (!m_route->m_openSnapshot.isNull() && frame.openOpacity > 0) {
            painter.save();
            painter.setOpacity(frame.openOpacity);
            painter.drawPixmap(QRectF(box.topLeft(), m_route->m_endRect.size() * scale),
                               m_route->m_openSnapshot, QRectF(m_route->m_openSnapshot.rect()));
            painter.restore();
        }
    }
    void resizeEvent(QResizeEvent *) override {
        if (m_route->m_openPage)
            m_route->m_openPage->setGeometry(rect());
    }

private:
    OpenContainerRoute *m_route;
};

OpenContainerRoute::OpenContainerRoute(OpenContainer *container)
    : Route(OpenContainer::kDuration, OpenContainer::kDuration)
    , m_container(container) {
    connect(animation(), &ValueAnimator::statusChanged, this, &OpenContainerRoute::onStatus);
    connect(animation(), &ValueAnimator::valueChanged, this, [this] {
        if (m_routeHost)
            m_routeHost->update();
    });
}

OpenContainerRoute::~OpenContainerRoute() {
    // Removed without running back: the row shows again after this cycle.
    Hideable *hideable = m_container ? m_container->hideable() : nullptr;
    // After a normal closing the dismissed status has already reset both, so nothing is scheduled.
    // The callback holds the hideable and not the route, which no longer exists when it runs.
    if (hideable && (!hideable->isChildVisible() || hideable->placeholderSize())) {
        QPointer<Hideable> guard(hideable);
        QTimer::singleShot(0, hideable, [guard] {
            if (!guard)
                return;
            guard->setPlaceholderSize(std::nullopt);
            guard->setChildVisible(true);
        });
    }
}

OpenContainerRoute::Frame OpenContainerRoute::frameAt(double t, AnimationStatus status,
                                                      bool interrupted) {
    static const QEasingCurve curve = curves::fastOutSlowIn();
    // While closing, `t` falls from 1 to 0. An interrupted opening keeps the forward timing: at t
    // = 0.3 the page has opacity 0.5, while the mirrored schedule gives 0 there and the page would
    // vanish at once.
    const bool reverse = status == AnimationStatus::reverse && !interrupted;
    Frame frame;
    const double clamped = std::clamp(t, 0.0, 1.0);
    // The reverse curve is the forward one flipped: 1 - f(1 - t).
    frame.progress =
        reverse ? 1.0 - curve.valueForProgress(1.0 - clamped) : curve.valueForProgress(clamped);
    // Flipping turns the weights into 0.6, 0.2, 0.2 but leaves the values in order: closing, the
    // page is opaque down to t = 0.8, at 0.5 for t = 0.7 and gone from 0.6.
    const QList<Ramp> open = reverse ? flipped(openOpacitySequence()) : openOpacitySequence();
    const QList<Ramp> closed = reverse ? flipped(closedOpacitySequence()) : closedOpacitySequence();
    frame.openOpacity = evaluate(open, clamped);
    frame.closedOpacity = evaluate(closed, clamped);
    return frame;
}

// True when two running statuses follow each other with no completed or dismissed between them. An
// ordinary closing goes from completed to reverse and so doesn't count.
bool OpenContainerRoute::transitionWasInterrupted() const {
    return isRunningStatus(m_lastStatus) && isRunningStatus(m_currentStatus);
}

// Moves each edge on its own from the row (progress 0) to the page (progress 1). If the row could
// never be measured, the begin rectangle is empty and the box grows out of the top left corner.
QRectF OpenContainerRoute::currentRect() const {
    const Frame frame =
        frameAt(animation()->value(), animation()->status(), transitionWasInterrupted());
    const double p = frame.progress;
    auto lerp = [p](double a, double b) { return a + (b - a) * p; };
    return QRectF(QPointF(lerp(m_beginRect.left(), m_endRect.left()),
                          lerp(m_beginRect.top(), m_endRect.top())),
                  QPointF(lerp(m_beginRect.right(), m_endRect.right()),
                          lerp(m_beginRect.bottom(), m_endRect.bottom())));
}

QWidget *OpenContainerRoute::createHost(Navigator *navigator) {
    auto *host = new Host(this, navigator);
    m_routeHost = host;
    if (m_container && m_container->m_openPageBuilder) {
        QPointer<OpenContainerRoute> self(this);
        // The page may keep the close action longer than the route lives, hence the guarded
        // pointer. It names this route, so it doesn't close another one that happens to be on top.
        m_openPage = m_container->m_openPageBuilder(host, [self](std::any value) {
            if (self && self->navigator())
                self->navigator()->removeRoute(self, std::move(value));
        });
        if (m_openPage)
            m_openPage->hide();
    }
    return host;
}

void OpenContainerRoute::takeMeasurements() {
    Navigator *nav = navigator();
    if (!nav)
        return;
    m_endRect = QRectF(QPointF(0, 0), QSizeF(nav->size()));
    Hideable *hideable = m_container ? m_container->hideable() : nullptr;
    // Tests the hideable and not its child, so a row whose child is hidden under the open page can
    // still be measured for the closing.
    if (!hideable || !hideable->isVisibleTo(nav->window()))
        return; // the source is gone; the last begin rectangle stays
    const QSize size = hideable->size();
    m_beginRect = QRectF(QPointF(hideable->mapTo(nav, QPoint(0, 0))), QSizeF(size));
    if (QWidget *closed = hideable->child())
        m_closedSnapshot = closed->grab();
    // Last, because it hides the child; the size taken above keeps the list from moving.
    hideable->setPlaceholderSize(size);
}

void OpenContainerRoute::didPush() {
    takeMeasurements();
    if (m_openPage && navigator()) {
        // The page has to have its final size before the grab, or the snapshot would show a layout
        // for another size.
        m_openPage->setGeometry(QRect(QPoint(0, 0), navigator()->size()));
        m_openSnapshot = m_openPage->grab();
    }
}

void OpenContainerRoute::didPop() {
    // The list under the page may have moved: measure after this cycle.
    if (Navigator *nav = navigator())
        m_endRect = QRectF(QPointF(0, 0), QSizeF(nav->size()));
    if (m_openPage) {
        m_openSnapshot = m_openPage->grab();
        m_openPage->hide();
    }
    // Tied to the route, so the call is dropped if the route is deleted first.
    QTimer::singleShot(0, this, [this] {
        // A closing that already ended (reduced motion) gave the row back,
        // perhaps with the focus: measuring would put the placeholder in its
        // place again and send the focus on to the next control.
        if (animation()->status() != AnimationStatus::dismissed)
            takeMeasurements();
    });
}

void OpenContainerRoute::navigatorResized() {
    if (Navigator *nav = navigator())
        m_endRect = QRectF(QPointF(0, 0), QSizeF(nav->size()));
}

// Drops the placeholder in both cases. With `hide` the real child, undrawn, holds the space again,
// so the row follows the child's own size while the page is open.
void OpenContainerRoute::toggleHideable(bool hide) {
    Hideable *hideable = m_container ? m_container->hideable() : nullptr;
    if (!hideable)
        return;
    hideable->setPlaceholderSize(std::nullopt);
    hideable->setChildVisible(!hide);
}

void OpenContainerRoute::onStatus(AnimationStatus status) {
    // Shifted before anything else: transitionWasInterrupted() compares these two, and the next
    // paint relies on it.
    m_lastStatus = m_currentStatus;
    m_currentStatus = status;
    if (status == AnimationStatus::completed) {
        toggleHideable(true);
        if (m_openPage) {
            if (m_routeHost)
                m_openPage->setGeometry(m_routeHost->rect());
            m_openPage->show();
        }
    } else if (status == AnimationStatus::dismissed) {
        toggleHideable(false);
    } else if (m_openPage && m_openPage->isVisible()) {
        // A page still live when a run starts is swapped for a fresh picture; if didPop() came
        // first, it is already hidden and this is skipped.
        m_openSnapshot = m_openPage->grab();
        m_openPage->hide();
    }
    if (m_routeHost)
        m_routeHost->update();
}

} // namespace tw
