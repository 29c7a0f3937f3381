/*
 * Swaps child widgets by animating snapshots of them instead of the live widgets. setChild grabs
 * the old and new child, hides both and adds a leaving and an entering layer, each driven by its
 * own ValueAnimator. paintEvent turns each animation value into opacity and scale through look().
 * When the entering animation completes, finishLayer clears the remaining layers, shows the live
 * child and emits settled(). FadeScaleEnterBox uses the same snapshot method for a single entry.
 */
#include "widgets/fade_box.h"

#include "widgets/curves.h"
#include "widgets/motion.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace tw {

void paintSnapshot(QPainter &painter, const QPixmap &snapshot, const QRectF &target, double opacity,
                   double scale) {
    if (snapshot.isNull() || opacity <= 0 || scale <= 0)
        return;
    painter.save();
    // Multiplied into the painter's own opacity, so a caller's fade is kept: 0.5 on a painter
    // already at 0.5 draws at 0.25.
    painter.setOpacity(painter.opacity() * std::min(1.0, opacity));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, scale != 1.0);
    const QPointF centre = target.center();
    // Moving the centre to the origin and back keeps it fixed while scaling; otherwise the picture
    // would drift towards the painter's origin.
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);
    // The source rectangle is in the pixmap's device pixels and the target in logical ones, so a
    // 200-pixel-wide snapshot at ratio 2 fills a target 100 wide.
    painter.drawPixmap(target, snapshot, QRectF(QPointF(0, 0), QSizeF(snapshot.size())));
    painter.restore();
}

FadeSwitcher::FadeSwitcher(Pattern pattern, Qt::Alignment alignment, QWidget *parent)
    : QWidget(parent)
    , m_pattern(pattern)
    , m_alignment(alignment) {}

FadeSwitcher::~FadeSwitcher() = default;

FadeSwitcher::Look FadeSwitcher::look(Pattern pattern, bool incoming, double value,
                                      AnimationStatus status) {
    static const QEasingCurve decelerate = curves::decelerate();
    static const QEasingCurve accelerate = curves::fadeOutAccelerate();
    Look look;
    if (pattern == Pattern::fadeThrough) {
        if (incoming) {
            // Starts at 0.3, where the leaving side has finished, so the two children do not show
            // through each other.
            const double eased = interval(value, 0.3, 1.0, decelerate);
            look.opacity = eased;
            look.scale = 0.92 + 0.08 * eased;
        } else {
            // `value` runs 0 to 1 as the old child leaves.
            look.opacity = 1.0 - interval(value, 0.0, 0.3, accelerate);
        }
        return look;
    }
    // Here the animation's direction decides, not `incoming`: a leaving layer runs in reverse, so
    // its value falls from 1 to 0 and serves directly as its opacity.
    const bool entering =
        status == AnimationStatus::forward || status == AnimationStatus::completed;
    if (entering) {
        look.opacity = interval(value, 0.0, 0.3);
        look.scale = 0.8 + 0.2 * decelerate.valueForProgress(std::clamp(value, 0.0, 1.0));
    } else {
        look.opacity = value; // leaving: a plain fade
    }
    return look;
}

QRect FadeSwitcher::geometryFor(QWidget *child) const {
    if (!child)
        return {};
    // The child gets its preferred size, stretched to the box if its policy has the expand flag
    // and cut down if too large. In a box 200 wide, a hint of 300 gives 200, while 120 stays 120
    // unless it expands.
    QSize size = child->sizeHint().expandedTo(child->minimumSizeHint());
    const QSizePolicy policy = child->sizePolicy();
    if (policy.horizontalPolicy() & QSizePolicy::ExpandFlag || size.width() > width())
        size.setWidth(width());
    if (policy.verticalPolicy() & QSizePolicy::ExpandFlag || size.height() > height())
        size.setHeight(height());
    // Left and right alignment are mirrored in a right-to-left layout.
    return QStyle::alignedRect(layoutDirection(), m_alignment, size, rect());
}

void FadeSwitcher::layoutChildren() {
    if (m_current)
        m_current->setGeometry(geometryFor(m_current));
}

void FadeSwitcher::setChild(QWidget *child) {
    if (child == m_current)
        return;
    QWidget *old = m_current;
    // Set before any release() call, because release() skips the current child; the old one would
    // otherwise never be handed back.
    m_current = child;
    if (child) {
        child->setParent(this);
        child->installEventFilter(this);
        child->setGeometry(geometryFor(child));
    }
    updateGeometry();

    if (reducedMotion() || !isVisible()) {
        // Every layer ends at once, with the same hand-backs.
        dropAllLayers();
        // If the old child was still entering, dropping its layer did not release it, so it is
        // released here.
        if (old)
            release(old);
        // The child may be hidden, either by the change of parent or because it was itself leaving
        // a moment ago.
        if (child)
            child->show();
        update();
        emit settled();
        return;
    }

    // The child that was coming in (or sitting there) starts leaving from its
    // current look.
    Layer leaving;
    leaving.widget = old;
    leaving.incoming = false;
    if (old) {
        leaving.geometry = old->geometry();
        // grab() renders the widget even if an unfinished transition has already hidden it.
        leaving.snapshot = old->grab();
        old->hide();
    }
    ValueAnimator *previousIncoming = nullptr;
    for (Layer &layer : m_layers)
        if (layer.incoming)
            previousIncoming = layer.animation;
    if (m_pattern == Pattern::fadeThrough) {
        // Older layers go at once; the one that was showing fades out.
        dropAllLayers();
        leaving.animation = new ValueAnimator(kDuration, kDuration, this);
    } else {
        // Older leaving layers keep fading. Just the entering layer is removed, since its child
        // and its animation move into the new leaving layer: interrupted at 0.4, the child fades
        // out from 0.4 rather than from 1.
        m_layers.erase(std::remove_if(m_layers.begin(), m_layers.end(),
                                      [](const Layer &layer) { return layer.incoming; }),
                       m_layers.end());
        if (previousIncoming) {
            leaving.animation = previousIncoming; // reverses from where it is
        } else {
            leaving.animation = new ValueAnimator(kDuration, kDuration, this);
            // Reversing needs to begin at 1. This happens before the connections below, so the
            // jump to the end cannot be taken for a finished layer.
            leaving.animation->setValue(1.0);
        }
    }
    Layer entering;
    entering.widget = child;
    entering.incoming = true;
    entering.animation = new ValueAnimator(kDuration, kDuration, this);
    if (child) {
        // The geometry was set above, so the snapshot has the size at which the live child will
        // appear.
        entering.geometry = child->geometry();
        entering.snapshot = child->grab();
        child->hide();
    }
    for (ValueAnimator *animation : {leaving.animation, entering.animation}) {
        connect(animation, &ValueAnimator::valueChanged, this, qOverload<>(&QWidget::update));
        connect(animation, &ValueAnimator::statusChanged, this,
                [this, animation](AnimationStatus status) {
                    // Forward runs end as completed, reversed ones as dismissed; both mean the
                    // layer is done.
                    if (status == AnimationStatus::completed ||
                        status == AnimationStatus::dismissed)
                        finishLayer(animation);
                });
    }
    // The layers go into the list before their animations start, because finishLayer finds them
    // there. The entering one is last and so is painted on top.
    m_layers.append(leaving);
    m_layers.append(entering);
    if (m_pattern == Pattern::fadeThrough)
        leaving.animation->forward();
    else
        leaving.animation->reverse();
    entering.animation->forward();
    update();
}

// Runs from the animation's own status signal. In a fade-and-scale, a leaving layer that ends
// first is just removed and its widget released; the transition goes on until no entering layer is
// left.
void FadeSwitcher::finishLayer(ValueAnimator *animation) {
    for (qsizetype i = 0; i < m_layers.size(); ++i) {
        if (m_layers[i].animation != animation)
            continue;
        // A fade-through's leaving layer is done when the entering one is.
        if (!m_layers[i].incoming && m_pattern == Pattern::fadeThrough)
            return;
        const Layer layer = m_layers.takeAt(i);
        if (!layer.incoming)
            release(layer.widget);
        break;
    }
    const bool incomingDone =
        std::none_of(m_layers.begin(), m_layers.end(), [](const Layer &l) { return l.incoming; });
    if (incomingDone) {
        // Layers still leaving when the entrance is over are cut short, so no snapshot is painted
        // under the live child.
        dropAllLayers();
        layoutChildren();
        if (m_current)
            m_current->show();
        emit settled();
    }
    animation->disconnect(this);
    // Deletion is deferred because this animation is still emitting the signal that led here.
    animation->deleteLater();
    update();
}

void FadeSwitcher::dropLayer(const Layer &layer) {
    if (layer.animation) {
        layer.animation->disconnect(this);
        layer.animation->setValue(layer.animation->value()); // stops it
        layer.animation->deleteLater();
    }
    // An entering layer's widget is the current child or the one setChild is replacing, and
    // setChild takes care of that one itself.
    if (!layer.incoming)
        release(layer.widget);
}

void FadeSwitcher::dropAllLayers() {
    // Taken out first: dropping a layer hands its widget back to listeners,
    // who must not find the list half walked.
    const auto layers = std::exchange(m_layers, {});
    for (const Layer &layer : layers)
        dropLayer(layer);
}

void FadeSwitcher::release(QWidget *widget) {
    // The widget may have been destroyed meanwhile, or be current again: after A, B, A in quick
    // succession, the old leaving layer for A must not hide it or give it away.
    if (!widget || widget == m_current)
        return;
    widget->removeEventFilter(this);
    widget->hide();
    // The widget is still parented to this box at this point; listeners decide what becomes of it.
    emit released(widget);
}

QSize FadeSwitcher::sizeHint() const {
    if (!m_current)
        return {0, 0};
    return m_current->sizeHint().expandedTo(m_current->minimumSizeHint());
}

QSize FadeSwitcher::minimumSizeHint() const {
    return m_current ? m_current->minimumSizeHint() : QSize(0, 0);
}

void FadeSwitcher::resizeEvent(QResizeEvent *) {
    layoutChildren();
}

bool FadeSwitcher::eventFilter(QObject *watched, QEvent *event) {
    // The child's size hints may have changed, so the parent layout is told and the child is
    // placed again.
    if (watched == m_current && event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        layoutChildren();
    }
    return QWidget::eventFilter(watched, event);
}

void FadeSwitcher::paintEvent(QPaintEvent *) {
    // With no transition running, the live child paints itself.
    if (m_layers.isEmpty())
        return;
    QPainter painter(this);
    for (const Layer &layer : m_layers) {
        // An empty side of the swap has no snapshot, but its layer still takes part in the timing.
        if (layer.snapshot.isNull())
            continue;
        const Look l =
            look(m_pattern, layer.incoming, layer.animation->value(), layer.animation->status());
        paintSnapshot(painter, layer.snapshot, layer.geometry, l.opacity, l.scale);
    }
}

FadeScaleEnterBox::FadeScaleEnterBox(QWidget *child, QWidget *parent)
    : QWidget(parent)
    , m_child(child)
    , m_animation(new ValueAnimator(kDuration, kDuration, this)) {
    if (child) {
        child->setParent(this);
        child->setGeometry(rect());
    }
    setSizePolicy(child ? child->sizePolicy() : sizePolicy());
    connect(m_animation, &ValueAnimator::valueChanged, this, qOverload<>(&QWidget::update));
    connect(m_animation, &ValueAnimator::statusChanged, this, [this](AnimationStatus status) {
        if (status != AnimationStatus::completed)
            return;
        // Without a snapshot paintEvent draws nothing, which leaves the picture to the live child.
        m_snapshot = QPixmap();
        if (m_child)
            m_child->show();
        update();
    });
}

double FadeScaleEnterBox::opacityAt(double t) {
    static const QEasingCurve easeInOut = curves::easeInOut();
    return interval(easeInOut.valueForProgress(std::clamp(t, 0.0, 1.0)), 0.0, 0.3);
}

double FadeScaleEnterBox::scaleAt(double t) {
    static const QEasingCurve easeInOut = curves::easeInOut();
    static const QEasingCurve decelerate = curves::decelerate();
    const double v = easeInOut.valueForProgress(std::clamp(t, 0.0, 1.0));
    // The curves are chained: t is eased first and the result is then decelerated, giving 0.7 at t
    // = 0 and 1 at t = 1.
    return 0.7 + 0.3 * decelerate.valueForProgress(v);
}

void FadeScaleEnterBox::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Hiding and showing the box again does not replay the entry.
    if (m_started)
        return;
    m_started = true;
    // With reduced motion no snapshot is taken and the child stays visible; the animation still
    // runs to completion, but paints nothing.
    if (m_child && !reducedMotion()) {
        m_child->setGeometry(rect());
        m_snapshot = m_child->grab();
        m_child->hide();
    }
    m_animation->forward();
}

void FadeScaleEnterBox::resizeEvent(QResizeEvent *) {
    if (m_child)
        m_child->setGeometry(rect());
}

void FadeScaleEnterBox::paintEvent(QPaintEvent *) {
    if (m_snapshot.isNull())
        return;
    QPainter painter(this);
    const double t = m_animation->value();
    // The snapshot is stretched to the current rectangle, so resizing during the entry needs no
    // new grab.
    paintSnapshot(painter, m_snapshot, rect(), opacityAt(t), scaleAt(t));
}

QSize FadeScaleEnterBox::sizeHint() const {
    return m_child ? m_child->sizeHint() : QSize();
}

QSize FadeScaleEnterBox::minimumSizeHint() const {
    return m_child ? m_child->minimumSizeHint() : QSize();
}

bool FadeScaleEnterBox::hasHeightForWidth() const {
    return m_child && m_child->hasHeightForWidth();
}

int FadeScaleEnterBox::heightForWidth(int width) const {
    // -1 is what QWidget itself returns when height does not depend on width.
    return m_child ? m_child->heightForWidth(width) : -1;
}

} // namespace tw
