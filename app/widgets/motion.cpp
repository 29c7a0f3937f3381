#include "widgets/motion.h"

#include <QCoreApplication>

namespace tw {

namespace {
bool &systemReduced() {
    static bool reduced = false;
    return reduced;
}
} // namespace

bool reducedMotion() {
    // Read at every call (cheap): tools may set it after start-up.
    return qEnvironmentVariable("TIDEWELL_REDUCED_MOTION") == QLatin1String("1") || systemReduced();
}

void setSystemReducedMotion(bool reduced) {
    systemReduced() = reduced;
}

namespace {
class EndlessAnimation : public QAbstractAnimation {
public:
    int duration() const override { return -1; }

protected:
    void updateCurrentTime(int) override {}
};
} // namespace

ManualAnimationClock::ManualAnimationClock(QObject *parent)
    : QAnimationDriver(parent)
    , m_keeper(new EndlessAnimation) {
    install();
    m_keeper->start();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

ManualAnimationClock::~ManualAnimationClock() {
    m_keeper->stop();
    delete m_keeper;
    uninstall();
}

void ManualAnimationClock::start() {
    m_startedAt = m_elapsed;
    QAnimationDriver::start();
}

void ManualAnimationClock::advance(int ms) {
    // Animations started since the last call join the clock through two
    // queued calls (one posts the other), so they run before time moves.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    m_elapsed += ms;
    advanceAnimation();
    QCoreApplication::processEvents();
}

} // namespace tw
