/*
 * Drives one QVariantAnimation between 0 and 1 and turns its ticks into signals. forward() and
 * reverse() meet in run(), which starts from the current value, so a run can turn round midway
 * without a jump. After construction the value and status change only through updateValue() and
 * setStatus(), which stay silent when nothing changed.
 */
#include "widgets/value_animator.h"

#include "widgets/motion.h"

#include <QVariantAnimation>

#include <cmath>

namespace tw {

ValueAnimator::ValueAnimator(std::chrono::milliseconds forwardDuration,
                             std::chrono::milliseconds reverseDuration, QObject *parent)
    : QObject(parent)
    , m_forward(forwardDuration)
    , m_reverse(reverseDuration)
    , m_animation(new QVariantAnimation(this)) {
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { updateValue(value.toDouble()); });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        // Set before the status, so a slot that hears completed already reads 1.
        updateValue(m_animation->endValue().toDouble());
        setStatus(m_value >= 1.0 ? AnimationStatus::completed : AnimationStatus::dismissed);
    });
}

bool ValueAnimator::isAnimating() const {
    return m_animation->state() == QAbstractAnimation::Running;
}

void ValueAnimator::forward() {
    run(1.0, m_forward, AnimationStatus::forward);
}

void ValueAnimator::reverse() {
    run(0.0, m_reverse, AnimationStatus::reverse);
}

void ValueAnimator::run(double target, std::chrono::milliseconds fullDuration,
                        AnimationStatus running) {
    m_animation->stop();
    setStatus(running);
    const double distance = std::abs(target - m_value);
    // With 300 ms for the full way, a run from 0.25 to 1 takes 300 * 0.75 = 225 ms. A run already
    // at its target gets 0 and ends in the branch below.
    const int duration = int(std::lround(double(fullDuration.count()) * distance));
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

void ValueAnimator::setValue(double value) {
    m_animation->stop();
    updateValue(std::clamp(value, 0.0, 1.0));
    // A value in between leaves the status alone, so after stopping a run isRunning() can be true
    // while isAnimating() is false.
    if (m_value >= 1.0)
        setStatus(AnimationStatus::completed);
    else if (m_value <= 0.0)
        setStatus(AnimationStatus::dismissed);
}

void ValueAnimator::setStatus(AnimationStatus status) {
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged(status);
}

void ValueAnimator::updateValue(double value) {
    if (value == m_value)
        return;
    m_value = value;
    emit valueChanged(value);
}

} // namespace tw
