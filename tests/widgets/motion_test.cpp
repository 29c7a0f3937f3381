// The clock of the kit's transitions: durations of partial runs, reduced
// motion, curves that keep the direction of a run, and the cubic curves.

#include "widgets_test_support.h"

#include "widgets/curves.h"
#include "widgets/value_animator.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

using namespace std::chrono_literals;

// Checks how the animator's value and status move with time, and the curves laid over that value.
// A manual clock stands in for real time: a test starts a run, advances the clock by some
// milliseconds and reads the controller, and EasedValue follows the same controller. Under reduced
// motion no clock is needed, because a run ends inside the call that starts it.
TEST(AnimationControllerTest, RunsTakeTheirDurationsAndReportTheirStatus) {
    ManualAnimationClock clock;
    ValueAnimator controller(500ms, 250ms);
    QList<AnimationStatus> statuses;
    QObject::connect(&controller, &ValueAnimator::statusChanged,
                     [&](AnimationStatus s) { statuses.append(s); });
    controller.forward();
    clock.advance(250);
    EXPECT_NEAR(controller.value(), 0.5, 0.02);
    EXPECT_EQ(controller.status(), AnimationStatus::forward);
    // That makes 510 of 500 ms: the overshoot is there so that the run has surely ended, and the
    // value stops at exactly 1.
    clock.advance(260);
    EXPECT_EQ(controller.value(), 1.0);
    EXPECT_EQ(controller.status(), AnimationStatus::completed);
    controller.reverse();
    // The reverse duration is 250 ms, so 125 ms is its midpoint.
    clock.advance(125);
    EXPECT_NEAR(controller.value(), 0.5, 0.02);
    clock.advance(130);
    EXPECT_EQ(controller.status(), AnimationStatus::dismissed);
    EXPECT_EQ(statuses,
              (QList<AnimationStatus>{AnimationStatus::forward, AnimationStatus::completed,
                                      AnimationStatus::reverse, AnimationStatus::dismissed}));
}

TEST(AnimationControllerTest, AReversalMidwayTakesThePartOfTheReverseDuration) {
    ManualAnimationClock clock;
    ValueAnimator controller(400ms, 200ms);
    controller.forward();
    clock.advance(200); // halfway in
    controller.reverse();
    // From 0.5 there is half the way left, which takes 100 of the 200 ms. At 60 ms the run is
    // still going; at 110 ms it has ended.
    clock.advance(60);
    EXPECT_EQ(controller.status(), AnimationStatus::reverse);
    clock.advance(50); // half of 200 ms, with a little to spare
    EXPECT_EQ(controller.status(), AnimationStatus::dismissed);
}

TEST(AnimationControllerTest, ReducedMotionJumpsToTheEndWithTheSameStatuses) {
    qputenv("TIDEWELL_REDUCED_MOTION", "1");
    ValueAnimator controller(300ms, 300ms);
    QList<AnimationStatus> statuses;
    QObject::connect(&controller, &ValueAnimator::statusChanged,
                     [&](AnimationStatus s) { statuses.append(s); });
    // The value is read right after the call, and the statuses still come in pairs, so listeners
    // that wait for completed or dismissed work without motion too.
    controller.forward();
    EXPECT_EQ(controller.value(), 1.0);
    controller.reverse();
    EXPECT_EQ(controller.value(), 0.0);
    qunsetenv("TIDEWELL_REDUCED_MOTION");
    EXPECT_EQ(statuses,
              (QList<AnimationStatus>{AnimationStatus::forward, AnimationStatus::completed,
                                      AnimationStatus::reverse, AnimationStatus::dismissed}));
}

TEST(CurvedAnimationTest, KeepsTheCurveOfTheRunInProgressUntilItEnds) {
    ManualAnimationClock clock;
    ValueAnimator controller(1000ms, 1000ms);
    const QEasingCurve forward = curves::pageEnter();
    const QEasingCurve reverse = curves::easeInOut();
    EasedValue curved(&controller, forward, reverse);
    controller.forward();
    clock.advance(500);
    const double t = controller.value();
    EXPECT_NEAR(curved.value(), forward.valueForProgress(t), 1e-9);
    // Turned round mid-run: still the forward curve.
    controller.reverse();
    // Following the direction instead would swap curves here and make the eased value jump at the
    // turn.
    clock.advance(100);
    EXPECT_NEAR(curved.value(), forward.valueForProgress(controller.value()), 1e-9);
    clock.advance(1000);
    EXPECT_EQ(controller.status(), AnimationStatus::dismissed);
    // A fresh reverse run from the end uses the reverse curve.
    controller.setValue(1.0);
    controller.reverse();
    clock.advance(300);
    EXPECT_NEAR(curved.value(), reverse.valueForProgress(controller.value()), 1e-9);
}

TEST(CurvesTest, CubicsRunFromZeroToOneAndTheTwoSegmentCurvePassesItsJoin) {
    for (const QEasingCurve &curve :
         {curves::ease(), curves::easeInOut(), curves::decelerate(), curves::fastOutSlowIn(),
          curves::sheetSlide(), curves::pageEnter(), curves::pageCoverForward(),
          curves::pageCoverReverse()}) {
        EXPECT_NEAR(curve.valueForProgress(0.0), 0.0, 1e-6);
        EXPECT_NEAR(curve.valueForProgress(1.0), 1.0, 1e-6);
    }
    EXPECT_NEAR(curves::pageEnter().valueForProgress(0.198), 0.541, 1e-3);
    // ease-in-out is symmetric about its midpoint
    EXPECT_NEAR(curves::easeInOut().valueForProgress(0.5), 0.5, 1e-3);
    // interval() maps its first argument from the range 0.2 to 0.4 onto 0 to 1 and clamps outside
    // it: 0.3 gives 0.1 / 0.2 = 0.5, while 0.1 and 0.5 fall on the ends.
    EXPECT_DOUBLE_EQ(interval(0.1, 0.2, 0.4), 0.0);
    EXPECT_DOUBLE_EQ(interval(0.3, 0.2, 0.4), 0.5);
    EXPECT_DOUBLE_EQ(interval(0.5, 0.2, 0.4), 1.0);
}

} // namespace
} // namespace tw
