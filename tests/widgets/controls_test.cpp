// Small controls: the looks of the animated wrappers, their swaps and
// hand-backs, and the chips.

#include "widgets_test_support.h"

#include "widgets/chip.h"
#include "widgets/curves.h"
#include "widgets/fade_box.h"
#include "widgets/icons.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

namespace tw {
namespace {

using Pattern = FadeSwitcher::Pattern;

TEST(FadeLooksTest, FadeThroughAndFadeScaleFollowTheirCurves) {
    // Fade through: the old child is gone by 30 %, the new one starts there.
    EXPECT_DOUBLE_EQ(FadeSwitcher::look(Pattern::fadeThrough, false, 0.0, {}).opacity, 1.0);
    EXPECT_DOUBLE_EQ(FadeSwitcher::look(Pattern::fadeThrough, false, 0.3, {}).opacity, 0.0);
    EXPECT_DOUBLE_EQ(FadeSwitcher::look(Pattern::fadeThrough, true, 0.3, {}).opacity, 0.0);
    EXPECT_DOUBLE_EQ(FadeSwitcher::look(Pattern::fadeThrough, true, 0.3, {}).scale, 0.92);
    EXPECT_DOUBLE_EQ(FadeSwitcher::look(Pattern::fadeThrough, true, 1.0, {}).opacity, 1.0);
    EXPECT_DOUBLE_EQ(FadeSwitcher::look(Pattern::fadeThrough, true, 1.0, {}).scale, 1.0);
    // Fade and scale: in, opaque by 30 % while growing from 80 %; out, a plain fade.
    const auto in = FadeSwitcher::look(Pattern::fadeScale, true, 0.15, AnimationStatus::forward);
    EXPECT_DOUBLE_EQ(in.opacity, 0.5);
    EXPECT_GT(in.scale, 0.8);
    EXPECT_DOUBLE_EQ(
        FadeSwitcher::look(Pattern::fadeScale, true, 0.0, AnimationStatus::forward).scale, 0.8);
    const auto out = FadeSwitcher::look(Pattern::fadeScale, false, 0.4, AnimationStatus::reverse);
    EXPECT_DOUBLE_EQ(out.opacity, 0.4);
    EXPECT_DOUBLE_EQ(out.scale, 1.0);
}

TEST(FadeLooksTest, TheEntryRisesInItsFirstThirdAndGrowsFromSeventyPercent) {
    EXPECT_DOUBLE_EQ(FadeScaleEnterBox::opacityAt(0.0), 0.0);
    EXPECT_DOUBLE_EQ(FadeScaleEnterBox::scaleAt(0.0), 0.7);
    EXPECT_DOUBLE_EQ(FadeScaleEnterBox::opacityAt(1.0), 1.0);
    EXPECT_DOUBLE_EQ(FadeScaleEnterBox::scaleAt(1.0), 1.0);
    // Opaque once the eased time passes 0.3.
    const QEasingCurve easeInOut = curves::easeInOut();
    double t = 0;
    while (easeInOut.valueForProgress(t) < 0.3)
        t += 0.001;
    EXPECT_LT(FadeScaleEnterBox::opacityAt(t - 0.01), 1.0);
    EXPECT_DOUBLE_EQ(FadeScaleEnterBox::opacityAt(t + 0.001), 1.0);
}

TEST(SwitcherTest, SwapsWithATransitionAndHandsTheOldChildBack) {
    QWidget window;
    window.resize(300, 100);
    auto *box = new FadeScaleBox(&window);
    box->setGeometry(0, 0, 300, 100);
    window.show();
    test::flushEvents();
    ManualAnimationClock clock;
    QLabel a("A");
    QLabel b("B");
    QList<QWidget *> released;
    QObject::connect(box, &FadeSwitcher::released, [&](QWidget *w) { released << w; });
    box->setChild(&a);
    box->setChild(&a); // the same child: nothing happens
    clock.advance(300);
    EXPECT_TRUE(a.isVisible());
    box->setChild(&b);
    EXPECT_TRUE(box->isTransitioning());
    EXPECT_FALSE(b.isVisible()); // its snapshot moves first
    clock.advance(320);
    EXPECT_FALSE(box->isTransitioning());
    EXPECT_TRUE(b.isVisible());
    EXPECT_EQ(released, QList<QWidget *>{&a});
    EXPECT_FALSE(a.isVisible());
    // Aligned to the bottom-right corner.
    EXPECT_EQ(b.geometry().bottomRight(), box->rect().bottomRight());
    box->setChild(nullptr);
    clock.advance(320);
    EXPECT_EQ(box->sizeHint(), QSize(0, 0));
    a.setParent(nullptr); // the box does not own them
    b.setParent(nullptr);
}

TEST(FadeScaleEnterBoxTest, PlaysOnceWhenFirstShown) {
    ManualAnimationClock clock;
    QWidget window;
    auto *child = new QLabel("card");
    auto *box = new FadeScaleEnterBox(child, &window);
    box->resize(100, 40);
    window.show();
    test::flushEvents();
    EXPECT_EQ(box->animation()->status(), AnimationStatus::forward);
    clock.advance(310);
    EXPECT_EQ(box->animation()->status(), AnimationStatus::completed);
    EXPECT_TRUE(child->isVisible());
    window.hide();
    window.show();
    test::flushEvents();
    EXPECT_EQ(box->animation()->status(), AnimationStatus::completed); // no replay
}

TEST(ChipTest, ActionChipsActOnPressDeleteChipsOnTheirMark) {
    QWidget window;
    int actions = 0;
    int deletions = 0;
    auto *action = new CommonChip(
        "Edit", [&] { ++actions; }, ChipType::action, QString("edit"), &window);
    auto *deletable = new CommonChip(
        "example.com", [&] { ++deletions; }, ChipType::delete_, std::nullopt, &window);
    deletable->move(0, 40);
    window.show();
    test::flushEvents();
    EXPECT_EQ(action->accessibleName(), "Edit");
    EXPECT_EQ(action->height(), 32);
    QTest::mouseClick(action, Qt::LeftButton, {}, action->rect().center());
    EXPECT_EQ(actions, 1);
    // A press on the label of a delete chip does nothing; on its mark it deletes.
    QTest::mouseClick(deletable, Qt::LeftButton, {}, QPoint(12, 16));
    EXPECT_EQ(deletions, 0);
    QTest::mouseClick(deletable, Qt::LeftButton, {}, deletable->deleteMarkRect().center());
    EXPECT_EQ(deletions, 1);
    // Keyboard: Enter, Space and Delete act on the focused chip.
    deletable->setFocus();
    QTest::keyClick(deletable, Qt::Key_Return);
    QTest::keyClick(deletable, Qt::Key_Space);
    QTest::keyClick(deletable, Qt::Key_Delete);
    EXPECT_EQ(deletions, 4);
    // Right to left: the mark moves to the left end.
    deletable->setLayoutDirection(Qt::RightToLeft);
    EXPECT_LT(deletable->deleteMarkRect().x(), deletable->width() / 2);
}

TEST(IconsTest, TheKitsIconsAreInTheFont) {
    for (const char *name : {"search", "close", "arrow_back", "cancel", "dashboard", "folder",
                             "view_timeline", "ballot", "storage", "adb", "card_membership",
                             "person", "colorize", "check", "add", "zoom_out_map"})
        EXPECT_TRUE(hasIcon(QString::fromLatin1(name))) << name;
    EXPECT_FALSE(hasIcon(u"no_such_icon"));
    EXPECT_EQ(iconCodePoint(u"search"), char32_t(0xe8b6));
    EXPECT_EQ(iconCodePoint(u"search_off"), char32_t(0xea76));
    EXPECT_TRUE(iconFont(24).exactMatch() || !iconFont(24).family().isEmpty());
}

} // namespace
} // namespace tw
