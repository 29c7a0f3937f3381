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
    static const bool fromEnvironment = qgetenv("TIDEWELL_REDUCED_MOTION") == "1";
    return fromEnvironment || systemReduced();
}

void setSystemReducedMotion(bool reduced) {
    systemReduced() = reduced;
}

ManualAnimationClock::ManualAnimationClock(QObject *parent)
    : QAnimationDriver(parent) {
    install();
}

ManualAnimationClock::~ManualAnimationClock() {
    uninstall();
}

void ManualAnimationClock::advance(int ms) {
    // Animations register with the driver through a queued call.
    QCoreApplication::processEvents();
    m_elapsed += ms;
    advanceAnimation();
    QCoreApplication::processEvents();
}

} // namespace tw
