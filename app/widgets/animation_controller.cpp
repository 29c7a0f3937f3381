/*
 * Drives a value between 0 and 1 with a Qt animation and reports value and status through signals.
 * forward() and reverse() share run(), which starts from the current value, so turning round
 * halfway does not jump. setValue() stops a run and places the value directly. Signals are sent
 * only for real changes.
 */
#include "widgets/animation_controller.h"

#include "widgets/motion.h"

#include <QVariantAnimation>

#include <cmath>

namespace tw {

AnimationController::AnimationController(std::chrono::milliseconds forwardDuration,
                                         std::chrono::milliseconds reverseDuration, QObject *parent)
    : QObject(parent)
    , m_forward(forwardDuration)
    , m_reverse(reverseDuration)
    , m_animation(new QVariantAnimation(this)) {
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { updateValue(value.toDouble()); });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        // The exact end value goes out before the status, so a listener told of the end already
        // finds 0 or 1.
        updateValue(m_animation->endValue().toDouble());
        setStatus(m_value >= 1.0 ? AnimationStatus::completed : AnimationStatus::dismissed);
    });
}

bool AnimationController::isAnimating() const {
    return m_animation->state() == QAbstractAnimation::Running;
}

void AnimationController::forward() {
    run(1.0, m_forward, AnimationStatus::forward);
}

void AnimationController::reverse() {
    run(0.0, m_reverse, AnimationStatus::reverse);
}

void AnimationController::run(double target, std::chrono::milliseconds fullDuration,
                              AnimationStatus running) {
    // Stopped midway, the animation does not emit finished, so the interrupted run reports no end.
    m_animation->stop();
    setStatus(running);
    const double distance = std::abs(target - m_value);
    // The time shrinks with the distance left: reversing at 0.25 with a full 200 ms takes 50 ms.
    const int duration = int(std::lround(double(fullDuration.count()) * distance));
    // Even without motion the running status has been announced, so listeners see the same
    // sequence as in an animated run.
    if (reducedMotion() || duration <= 0) {
        updateValue(target);
        setStatus(target >= 1.0 ? AnimationStatus::completed : AnimationStatus::dismissed);
        return;
    }
    m_animation->setStartValue(m_value);
    m_animation->setEndValue(target);
    m_animation->setDuration(duration);
    m_animation->start();
}

void AnimationController::setValue(double value) {
    m_animation->stop();
    updateValue(std::clamp(value, 0.0, 1.0));
    // Between the ends the status stays as it was.
    if (m_value >= 1.0)
        setStatus(AnimationStatus::completed);
    else if (m_value <= 0.0)
        setStatus(AnimationStatus::dismissed);
}

void AnimationController::setStatus(AnimationStatus status) {
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged(status);
}

void AnimationController::updateValue(double value) {
    if (value == m_value)
        return;
    m_value = value;
    emit valueChanged(value);
}

} // namespace tw
