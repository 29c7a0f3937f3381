/*
 * Slides or fades a full page in and out by painting a picture of it instead of the live widget.
 * The route hands its own animator, and that of a route covering it, to its host; the host feeds
 * both to CommonPageTransition, which turns their values into offsets and a shadow switch. Status
 * changes decide between snapshot and live page, value changes only repaint. The edge shadow is
 * computed as columns, drawn into an image once and then copied at the page's current place.
 */
#include "widgets/page_route.h"

#include "widgets/context.h"
#include "widgets/fade_box.h"

#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace tw {

// Walks outwards from the leading edge in whole pixels and blends the two colours around each
// step. A box 400 wide with two colours gives a shadow and a single band of 12, so 12 columns with
// t from 0 to 11/12. Fewer than two colours give no columns, which also keeps the band division
// away from zero.
QList<EdgeShadowColumn> edgeShadowColumns(const QRectF &box, Qt::LayoutDirection direction,
                                          const QList<QColor> &colors) {
    QList<EdgeShadowColumn> columns;
    if (colors.size() < 2)
        return columns;
    const double shadowWidth = 0.03 * box.width();
    const double bandWidth = shadowWidth / double(colors.size() - 1);
    const bool rtl = direction == Qt::RightToLeft;
    const double start = rtl ? box.right() : box.left();
    const double step = rtl ? 1.0 : -1.0;
    int band = 0;
    for (int dx = 0; dx < shadowWidth; ++dx) {
        if (int(std::floor(dx / bandWidth)) != band)
            ++band;
        // The last band starts at the second-to-last colour; the cap keeps band + 1 inside the
        // list when rounding or very narrow bands would push it on.
        band = std::min(band, int(colors.size()) - 2);
        const double t = std::fmod(double(dx), bandWidth) / bandWidth;
        const QColor &a = colors[band];
        const QColor &b = colors[band + 1];
        const QColor color = QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                                              float(a.greenF() + (b.greenF() - a.greenF()) * t),
                                              float(a.blueF() + (b.blueF() - a.blueF()) * t),
                                              float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
        const double x = start + step * dx;
        columns.append({QRectF(x - 1, box.top(), 1, box.height()), color});
    }
    return columns;
}

void EdgeShadowPicture::draw(QPainter &painter, const QRectF &box, Qt::LayoutDirection direction,
                             const QList<QColor> &colors, qreal ratio) {
    // The key holds the box's size but not its position, so a slide, which only moves the box,
    // keeps using the same picture.
    const Made &made = m_picture.get({box.size(), direction, colors, ratio},
                                     [&] { return make(box.size(), direction, colors, ratio); });
    if (!made.image.isNull())
        painter.drawImage(box.topLeft() + made.origin, made.image);
}

EdgeShadowPicture::Made EdgeShadowPicture::make(const QSizeF &size, Qt::LayoutDirection direction,
                                                const QList<QColor> &colors, qreal ratio) {
    // Laid out for a box at the origin, the columns lie whole pixels apart,
    // so one copy at the box's place puts each where its fill would go.
    const QList<EdgeShadowColumn> columns =
        edgeShadowColumns(QRectF(QPointF(0, 0), size), direction, colors);
    QRectF bounds;
    for (const EdgeShadowColumn &column : columns)
        bounds |= column.rect;
    // No columns, as for a box of zero width, leave a null image, which draw() skips.
    if (bounds.isEmpty())
        return {};
    // For a left-to-right box of 400 by 800 at ratio 2 the columns span x from -12 to 0: the image
    // is 24 by 1600 device pixels and the origin is (-12, 0).
    Made made{QImage((bounds.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied),
              bounds.topLeft()};
    // With the ratio set, the painter below works in logical pixels, the unit of the column
    // rectangles.
    made.image.setDevicePixelRatio(ratio);
    made.image.fill(Qt::transparent);
    QPainter picture(&made.image);
    picture.translate(-made.origin);
    for (const EdgeShadowColumn &column : columns)
        picture.fillRect(column.rect, column.color);
    return made;
}

CommonPageTransition::CommonPageTransition(ValueAnimator *primary, ValueAnimator *secondary,
                                           const ColorScheme &scheme)
    : m_primaryController(primary)
    , m_secondaryController(secondary) {
    setup(scheme);
}

bool CommonPageTransition::update(ValueAnimator *primary, ValueAnimator *secondary,
                                  const ColorScheme &scheme) {
    // The scheme counts only when an animator changes: with the same two animators the shadow
    // keeps its present colours.
    if (primary == m_primaryController && secondary == m_secondaryController)
        return false;
    m_primaryController = primary;
    m_secondaryController = secondary;
    setup(scheme);
    return true;
}

void CommonPageTransition::setup(const ColorScheme &scheme) {
    m_primaryPosition =
        std::make_unique<EasedValue>(m_primaryController, curves::pageEnter(), curves::easeInOut());
    m_shadow = std::make_unique<EasedValue>(m_primaryController, curves::pageCoverForward());
    // Cleared first, so that without a covering route no drift is left over and secondaryOffset()
    // returns 0.
    m_secondaryPosition.reset();
    if (m_secondaryController)
        m_secondaryPosition = std::make_unique<EasedValue>(
            m_secondaryController, curves::pageCoverForward(), curves::pageCoverReverse());
    QColor edge = scheme.inverseSurface.isValid() ? scheme.inverseSurface : scheme.onSurface;
    edge.setAlphaF(0.06f);
    m_shadowColors = {edge, QColor(0, 0, 0, 0)};
}

double CommonPageTransition::primaryOffset(Qt::LayoutDirection direction) const {
    // At an eased value of 0.25 the page is still 0.75 of its width away: to the right in
    // left-to-right, to the left (-0.75) in right-to-left.
    const double offset = 1.0 - m_primaryPosition->value(); // 1 (beyond the end edge) to 0
    return direction == Qt::RightToLeft ? -offset : offset;
}

double CommonPageTransition::secondaryOffset(Qt::LayoutDirection direction) const {
    if (!m_secondaryPosition)
        return 0;
    // The third, as the double nearest to -1/3.
    const double offset = -0.3333333333333333 * m_secondaryPosition->value();
    return direction == Qt::RightToLeft ? -offset : offset;
}

bool CommonPageTransition::shadowVisible() const {
    return m_shadow->value() >= 0.5;
}

// The host of a page route: the page fills it. While the route's own
// animation or its cover animation runs it paints a snapshot instead.
class PageRoute::Host : public QWidget {
public:
    Host(PageRoute *route, QWidget *parent)
        : QWidget(parent)
        , m_route(route)
        , m_transition(route->animation(), nullptr, colorScheme(parent)) {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        if (route->page())
            layout->addWidget(route->page());
        watch(route->animation());
    }

    void setCover(ValueAnimator *cover) {
        if (cover)
            watch(cover);
        // The transition must know the cover before sync(), which asks it for the secondary
        // animator. Syncing here also catches a cover that is already running and may send no
        // further status change for now.
        m_transition.update(m_route->animation(), cover, colorScheme(this));
        sync();
    }

    // A non-null snapshot means that the page is hidden and the host paints in its place. Repeated
    // calls in the same state change nothing but ask for a repaint, so two animators can both
    // report here; the live page returns only when neither runs.
    void sync() {
        ValueAnimator *cover = m_transition.secondary();
        const bool running = m_route->animation()->isRunning() || (cover && cover->isRunning());
        QWidget *page = m_route->page();
        if (running && m_snapshot.isNull() && page) {
            // The layout may not have placed the page yet; grabbing it at another size would give
            // a snapshot that does not fill the host.
            page->setGeometry(rect());
            m_snapshot = page->grab();
            page->hide();
        } else if (!running && !m_snapshot.isNull()) {
            m_snapshot = QPixmap();
            m_shadow = EdgeShadowPicture(); // a route stays open long after its slide
            if (page)
                page->show();
        }
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        if (m_snapshot.isNull())
            return;
        QPainter painter(this);
        const Qt::LayoutDirection direction = layoutDirection();
        // A fade follows the route's own animation alone; a cover's value does not enter into it.
        if (m_route->transition() == Transition::fade) {
            painter.setOpacity(m_route->animation()->value()); // linear, no curve
            painter.drawPixmap(QPointF(0, 0), m_snapshot);
            return;
        }
        // The two offsets add up. A page 600 wide that has fully entered has a primary offset of
        // 0, so under a cover at eased value 1 it stands at -200 in left-to-right.
        const double dx =
            (m_transition.primaryOffset(direction) + m_transition.secondaryOffset(direction)) *
            width();
        const QRectF box(QPointF(dx, 0), QSizeF(size()));
        if (m_transition.shadowVisible())
            m_shadow.draw(painter, box, direction, m_transition.shadowColors(),
                          devicePixelRatioF());
        painter.drawPixmap(box.topLeft(), m_snapshot);
    }

private:
    void watch(ValueAnimator *animation) {
        connect(animation, &ValueAnimator::valueChanged, this, qOverload<>(&QWidget::update));
        connect(animation, &ValueAnimator::statusChanged, this, [this] { sync(); });
    }

    PageRoute *m_route;
    CommonPageTransition m_transition;
    QPixmap m_snapshot;
    EdgeShadowPicture m_shadow;
};

PageRoute::PageRoute(QWidget *page, Transition transition, std::chrono::milliseconds forward,
                     std::chrono::milliseconds reverse)
    : Route(forward, reverse)
    , m_page(page)
    , m_transition(transition) {}

QWidget *PageRoute::createHost(Navigator *navigator) {
    auto *host = new Host(this, navigator);
    m_pageHost = host;
    return host;
}

void PageRoute::coveredBy(ValueAnimator *above) {
    // Kept even when there is no host, so coverAnimation() can still answer.
    m_cover = above;
    if (m_pageHost)
        m_pageHost->setCover(above);
}

void PageRoute::uncovered() {
    m_cover = nullptr;
    if (m_pageHost)
        m_pageHost->setCover(nullptr);
}

} // namespace tw
