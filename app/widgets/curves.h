#pragma once

// Easing curves of the UI kit's motion, as cubic Bézier curves between (0, 0)
// and (1, 1), and a curved view of an ValueAnimator that keeps the
// direction of the run in progress: when the controller turns round in
// mid-run, the curve it started with stays until the run reaches 0 or 1.

#include "widgets/value_animator.h"

#include <QEasingCurve>
#include <QPointer>

#include <optional>

namespace tw {

QEasingCurve cubicCurve(double x1, double y1, double x2, double y2);

namespace curves {
QEasingCurve ease();              // 0.25, 0.1, 0.25, 1.0
QEasingCurve easeInOut();         // 0.42, 0.0, 0.58, 1.0
QEasingCurve decelerate();        // 0.0, 0.0, 0.2, 1.0
QEasingCurve fastOutSlowIn();     // 0.4, 0.0, 0.2, 1.0
QEasingCurve sheetSlide();        // 0.0, 0.0, 0.0, 1.0
QEasingCurve pageEnter();         // two segments joined at (0.198, 0.541)
QEasingCurve pageCoverForward();  // 0.35, 0.91, 0.33, 0.97
QEasingCurve pageCoverReverse();  // 0.67, 0.03, 0.65, 0.09
QEasingCurve fadeOutAccelerate(); // 0.4, 0.0, 1.0, 1.0
} // namespace curves

// t in 0..1 mapped onto `begin`..`end` (0 before, 1 after), then the curve.
double interval(double t, double begin, double end,
                const QEasingCurve &curve = QEasingCurve(QEasingCurve::Linear));

// Owned by its user, not by the controller: it may outlive the controller
// (it then reads 0).
class EasedValue : public QObject {
    Q_OBJECT
public:
    EasedValue(ValueAnimator *parent, QEasingCurve curve,
               std::optional<QEasingCurve> reverseCurve = std::nullopt);

    double value() const;
    ValueAnimator *controller() const { return m_parent; }

private:
    void updateDirection(AnimationStatus status);

    QPointer<ValueAnimator> m_parent;
    QEasingCurve m_curve;
    std::optional<QEasingCurve> m_reverseCurve;
    std::optional<AnimationStatus> m_direction;
};

} // namespace tw
