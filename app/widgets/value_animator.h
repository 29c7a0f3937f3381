#pragma once

// A value running from 0 to 1 and back over fixed durations, with the status
// of its run: the clock of every transition of the UI kit. A run that starts
// part-way takes the matching part of its duration. Under reduced motion a
// run jumps to its end at once, with the same status changes.

#include <QObject>

#include <chrono>

class QVariantAnimation;

namespace tw {

enum class AnimationStatus { dismissed, forward, reverse, completed };

class ValueAnimator : public QObject {
    Q_OBJECT
public:
    ValueAnimator(std::chrono::milliseconds forwardDuration,
                  std::chrono::milliseconds reverseDuration, QObject *parent = nullptr);

    double value() const { return m_value; }
    AnimationStatus status() const { return m_status; }
    bool isAnimating() const;
    bool isRunning() const {
        return m_status == AnimationStatus::forward || m_status == AnimationStatus::reverse;
    }

    std::chrono::milliseconds forwardDuration() const { return m_forward; }
    std::chrono::milliseconds reverseDuration() const { return m_reverse; }

    void forward();
    void reverse();
    // Stops and jumps to the value; the status becomes completed at 1,
    // dismissed at 0, and stays otherwise.
    void setValue(double value);

signals:
    void valueChanged(double value);
    void statusChanged(tw::AnimationStatus status);

private:
    void run(double target, std::chrono::milliseconds fullDuration, AnimationStatus running);
    void setStatus(AnimationStatus status);
    void updateValue(double value);

    std::chrono::milliseconds m_forward;
    std::chrono::milliseconds m_reverse;
    QVariantAnimation *m_animation;
    double m_value = 0;
    AnimationStatus m_status = AnimationStatus::dismissed;
};

} // namespace tw
