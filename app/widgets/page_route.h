#pragma once

// Full-page routes and their transitions.
// - StandardPageRoute (300 ms each way) and CommonRoute (500 ms in, 250 ms
//   out): the page slides in from the end edge with a faint shadow along its
//   leading edge, while a standard page beneath drifts a third of its width
//   towards the start edge; mirrored in right-to-left layouts.
// - CommonDesktopRoute (200 ms each way): the page only fades; nothing moves.
// During a transition the routes paint snapshots of their pages and take no
// input; the live pages show again when it ends.

#include "common/color_scheme.h"
#include "common/remembered.h"
#include "widgets/curves.h"
#include "widgets/navigator.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QRectF>

#include <memory>
#include <tuple>

class QPainter;

namespace tw {

// One column of the edge shadow: the rectangle to fill and its colour.
struct EdgeShadowColumn {
    QRectF rect;
    QColor color;
};

// The edge shadow of a page box: 3 % of its width, one logical pixel per
// column, running through `colors` (equally spaced stops) away from the
// page's leading edge (left of it in left-to-right, right of it otherwise).
QList<EdgeShadowColumn> edgeShadowColumns(const QRectF &box, Qt::LayoutDirection direction,
                                          const QList<QColor> &colors);

// The edge shadow drawn once per box size, direction, colours and pixel
// ratio and copied at every frame of a slide. Its columns are translucent
// fills as tall as the page; the raster engine hands each such fill to its
// thread pool and waits for every part, so thirty or more of them cost more
// than the rest of a frame. An unscaled copy is a plain blend. The copy lands
// where the fills of edgeShadowColumns() would.
class EdgeShadowPicture {
public:
    void draw(QPainter &painter, const QRectF &box, Qt::LayoutDirection direction,
              const QList<QColor> &colors, qreal ratio);

private:
    // The picture and where its top left lies from the box's.
    struct Made {
        QImage image;
        QPointF origin;
    };
    static Made make(const QSizeF &size, Qt::LayoutDirection direction, const QList<QColor> &colors,
                     qreal ratio);

    Remembered<std::tuple<QSizeF, Qt::LayoutDirection, QList<QColor>, qreal>, Made> m_picture;
};

// The slide of a page route: the position of the page from its own
// animation, the drift from the animation of the route covering it, and
// whether its shadow shows. Curves keep the direction of the run in progress.
class CommonPageTransition {
public:
    CommonPageTransition(ValueAnimator *primary, ValueAnimator *secondary,
                         const ColorScheme &scheme);

    // Rebuilds the curves when either animation is another object than
    // before; true when it did.
    bool update(ValueAnimator *primary, ValueAnimator *secondary, const ColorScheme &scheme);

    // Horizontal offset of the page, in fractions of its width (positive
    // towards the right); `direction` mirrors it.
    double primaryOffset(Qt::LayoutDirection direction) const;
    double secondaryOffset(Qt::LayoutDirection direction) const;
    // The shadow shows from a curve value of 0.5 on, at full strength.
    bool shadowVisible() const;
    QList<QColor> shadowColors() const { return m_shadowColors; }

    ValueAnimator *primary() const { return m_primaryController; }
    ValueAnimator *secondary() const { return m_secondaryController; }

private:
    void setup(const ColorScheme &scheme);

    ValueAnimator *m_primaryController;
    ValueAnimator *m_secondaryController;
    std::unique_ptr<EasedValue> m_primaryPosition;
    std::unique_ptr<EasedValue> m_secondaryPosition;
    std::unique_ptr<EasedValue> m_shadow;
    QList<QColor> m_shadowColors;
};

class PageRoute : public Route {
    Q_OBJECT
public:
    enum class Transition { slide, fade };

    PageRoute(QWidget *page, Transition transition, std::chrono::milliseconds forwardDuration,
              std::chrono::milliseconds reverseDuration);

    QWidget *page() const { return m_page; }
    Transition transition() const { return m_transition; }
    bool opaque() const override { return true; }
    bool isStandardPage() const override { return m_transition == Transition::slide; }
    bool runsCoverOf(const Route *beneath) const override {
        return m_transition == Transition::slide && beneath->isStandardPage();
    }

    // The animation of the route covering this one, if any.
    ValueAnimator *coverAnimation() const { return m_cover; }

protected:
    QWidget *createHost(Navigator *navigator) override;
    void coveredBy(ValueAnimator *above) override;
    void uncovered() override;

private:
    QPointer<QWidget> m_page;
    Transition m_transition;
    QPointer<ValueAnimator> m_cover;
    class Host;
    QPointer<Host> m_pageHost;
};

class StandardPageRoute : public PageRoute {
    Q_OBJECT
public:
    explicit StandardPageRoute(QWidget *page)
        : PageRoute(page, Transition::slide, std::chrono::milliseconds(300),
                    std::chrono::milliseconds(300)) {}
};

class CommonRoute : public PageRoute {
    Q_OBJECT
public:
    explicit CommonRoute(QWidget *page)
        : PageRoute(page, Transition::slide, std::chrono::milliseconds(500),
                    std::chrono::milliseconds(250)) {}
};

class CommonDesktopRoute : public PageRoute {
    Q_OBJECT
public:
    explicit CommonDesktopRoute(QWidget *page)
        : PageRoute(page, Transition::fade, std::chrono::milliseconds(200),
                    std::chrono::milliseconds(200)) {}
};

} // namespace tw
