#pragma once

// Motion settings of the UI kit: reduced motion (the system's setting, or
// TIDEWELL_REDUCED_MOTION=1), under which every transition jumps to its end
// with the same results; and a manual clock that tests and benchmarks use to
// drive every animation of the process directly instead of waiting.

#include <QAbstractAnimation>
#include <QAnimationDriver>

namespace tw {

// True when TIDEWELL_REDUCED_MOTION is "1" or the system asks for less motion.
bool reducedMotion();
// What the operating system says (OsAppearance::animationsEnabled inverted).
void setSystemReducedMotion(bool reduced);

// Replaces Qt's animation timer while it is installed: animations move only
// when advance() is called. Install it before the animations start.
class ManualAnimationClock : public QAnimationDriver {
    Q_OBJECT
public:
    explicit ManualAnimationClock(QObject *parent = nullptr);
    ~ManualAnimationClock() override;

    // Lets animations started since the last call register, then moves the
    // clock on by `ms` and updates every running animation.
    void advance(int ms);
    // Qt counts a driver's time from its (re)start.
    qint64 elapsed() const override { return m_elapsed - m_startedAt; }

protected:
    void start() override;

private:
    qint64 m_elapsed = 0;
    qint64 m_startedAt = 0;
    // Keeps Qt's animation timer running for the clock's whole life, so it
    // never restarts (a restart would mix in the wall clock).
    QAbstractAnimation *m_keeper;
};

} // namespace tw
