/*
 * Builds the kit's easing curves as Bézier splines that end at (1, 1), and applies them to
 * animation progress. interval eases a part of a run, while EasedValue chooses between a forward
 * and a reverse curve by the direction noted when the run began.
 */
#include "widgets/curves.h"

#include <QPointF>

#include <algorithm>

namespace tw {

QEasingCurve cubicCurve(double x1, double y1, double x2, double y2) {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return curve;
}

namespace curves {
QEasingCurve ease() {
    return cubicCurve(0.25, 0.1, 0.25, 1.0);
}
QEasingCurve easeInOut() {
    return cubicCurve(0.42, 0.0, 0.58, 1.0);
}
QEasingCurve decelerate() {
    return cubicCurve(0.0, 0.0, 0.2, 1.0);
}
QEasingCurve fastOutSlowIn() {
    return cubicCurve(0.4, 0.0, 0.2, 1.0);
}
QEasingCurve sheetSlide() {
    return cubicCurve(0.0, 0.0, 0.0, 1.0);
}
QEasingCurve pageEnter() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.056, 0.024), QPointF(0.108, 0.3085),
                                QPointF(0.198, 0.541));
    // A segment starts where the one before it ended, so this one runs on from (0.198, 0.541).
    curve.addCubicBezierSegment(QPointF(0.3655, 1.0), QPointF(0.5465, 0.989), QPointF(1, 1));
    return curve;
}
QEasingCurve pageCoverForward() {
    return cubicCurve(0.35, 0.91, 0.33, 0.97);
}
QEasingCurve pageCoverReverse() {
    return cubicCurve(0.67, 0.03, 0.65, 0.09);
}
QEasingCurve fadeOutAccelerate() {
    return cubicCurve(0.4, 0.0, 1.0, 1.0);
}
} // namespace curves

double interval(double t, double begin, double end, const QEasingCurve &curve) {
    // The two early returns also keep the division from meeting a zero span when begin equals end.
    // Between them, t = 0.5 in 0.25..0.75 gives the curve a progress of 0.5.
    if (t <= begin)
        return 0;
    if (t >= end)
        return 1;
    return curve.valueForProgress((t - begin) / (end - begin));
}

EasedValue::EasedValue(ValueAnimator *parent, QEasingCurve curve,
                       std::optional<QEasingCurve> reverseCurve)
    : m_parent(parent)
    , m_curve(std::move(curve))
    , m_reverseCurve(std::move(reverseCurve)) {
    // The animation may already be running, and then its present direction is taken.
    updateDirection(parent->status());
    connect(parent, &ValueAnimator::statusChanged, this, &EasedValue::updateDirection);
}

void EasedValue::updateDirection(AnimationStatus status) {
    // The direction is cleared at rest and set only while empty. A run that starts forward and
    // turns back at 0.6 thus stays forward, and its value does not jump to another curve.
    if (status == AnimationStatus::dismissed || status == AnimationStatus::completed)
        m_direction.reset();
    else if (!m_direction)
        m_direction = status;
}

double EasedValue::value() const {
    if (!m_parent)
        return 0;
    const double t = m_parent->value();
    // At the ends the curve is passed by, so the result is exactly 0 or 1, and a value such as 1.2
    // reads as 1.
    if (t <= 0.0 || t >= 1.0)
        return std::clamp(t, 0.0, 1.0);
    const AnimationStatus direction = m_direction.value_or(m_parent->status());
    // Without a reverse curve the forward one serves both directions.
    const bool useForward = !m_reverseCurve || direction != AnimationStatus::reverse;
    return (useForward ? m_curve : *m_reverseCurve).valueForProgress(t);
}

} // namespace tw
