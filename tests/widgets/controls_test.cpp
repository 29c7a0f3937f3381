// Small controls: the looks of the animated wrappers, their swaps and
// hand-backs, and the chips.

#include "widgets_test_support.h"

#include "widgets/button_busy.h"
#include "widgets/buttons.h"
#include "widgets/chip.h"
#include "widgets/context.h"
#include "widgets/curves.h"
#include "widgets/fade_box.h"
#include "widgets/icons.h"
#include "widgets/keyboard_focus.h"
#include "widgets/list_row_delegate.h"
#include "widgets/tidewell_style.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QStandardItemModel>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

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
    // The face registered from the program's resources is the one drawn.
    EXPECT_EQ(QFontInfo(iconFont(24)).family(), QStringLiteral("Material Icons"));
}

// Pictures of one widget in the focus states the rule tells apart.
struct FocusLooks {
    QImage unfocused;
    QImage byMouse;
    QImage byKeyboard;
    QImage clickedAfterKeyboard;
};

// A press and release of the right button on the widget: the pointer is in
// use, and nothing is clicked.
void pointAt(QWidget *widget) {
    const QPointF at(1, 1);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::RightButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

FocusLooks focusLooks(QWidget *control, const std::function<QImage()> &picture) {
    control->window()->activateWindow();
    FocusLooks looks;
    control->clearFocus();
    looks.unfocused = picture();
    control->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(control->hasFocus());
    looks.byMouse = picture();
    control->clearFocus();
    control->setFocus(Qt::TabFocusReason);
    looks.byKeyboard = picture();
    // A click on it (without moving the pointer in) hides the ring again.
    pointAt(control);
    EXPECT_TRUE(control->hasFocus());
    looks.clickedAfterKeyboard = picture();
    return looks;
}

TEST(FocusRuleTest, PushButtonsShowARingAfterKeyboardNavigationOnly) {
    TidewellStyle style;
    struct Case {
        const char *name;
        std::function<QPushButton *()> make;
    };
    const QList<Case> cases{
        {"text", [] { return new TextButton("Cancel"); }},
        {"outlined", [] { return new OutlinedButton("Think again"); }},
        {"filled", [] { return new FilledButton("Confirm"); }},
        {"filled with icon",
         [] {
             auto *button = new FilledButton("Download");
             button->setIcon(materialIcon("download", Qt::white));
             return button;
         }},
    };
    for (const Case &c : cases) {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(new QLineEdit);
        QPushButton *button = c.make();
        button->setStyle(&style);
        layout->addWidget(button);
        window.show();
        test::flushEvents();
        const FocusLooks looks = focusLooks(button, [button] { return button->grab().toImage(); });
        EXPECT_NE(looks.byKeyboard, looks.unfocused) << c.name;
        EXPECT_EQ(looks.byMouse, looks.unfocused) << c.name;
        EXPECT_EQ(looks.clickedAfterKeyboard, looks.unfocused) << c.name;
    }
}

// The outlined button: a pill border in the outline colour round a clear
// inside, faint while it takes no press; the focus ring in its place after
// keyboard navigation; named by its text.
TEST(OutlinedButtonTest, APillBorderFaintWhenRefusingTheRingInItsPlace) {
    TidewellStyle style;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLineEdit);
    auto *button = new OutlinedButton("Think again");
    button->setStyle(&style);
    layout->addWidget(button);
    window.show();
    test::flushEvents();
    const ColorScheme &scheme = colorScheme(button);
    const auto topMiddle = [button] {
        const QImage image = button->grab().toImage();
        return image.pixelColor(image.width() / 2, 0);
    };
    const auto inside = [button] {
        return button->grab().toImage().pixelColor(button->height() / 2, button->height() / 2);
    };
    EXPECT_GE(button->sizeHint().height(), 36);
    EXPECT_EQ(topMiddle().rgb(), scheme.outline.rgb());
    EXPECT_NE(inside().rgb(), scheme.primary.rgb());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name),
              "Think again");

    // Busy, inert or disabled: the border fades to 12 % of the text colour.
    const struct {
        const char *name;
        std::function<void(bool)> set;
    } refusing[] = {
        {"busy", [button](bool on) { ButtonBusy::of(button)->setBusy(on); }},
        {"inert", [button](bool on) { ButtonBusy::of(button)->setInert(on); }},
        {"disabled", [button](bool on) { button->setEnabled(!on); }},
    };
    for (const auto &state : refusing) {
        state.set(true);
        test::flushEvents();
        const QColor faint = topMiddle();
        // Outside the rounded corner: the ground beneath.
        const QColor ground = button->grab().toImage().pixelColor(1, 1);
        const auto distance = [](const QColor &a, const QColor &b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                   std::abs(a.blue() - b.blue());
        };
        EXPECT_LT(distance(faint, ground) * 3, distance(scheme.outline, ground)) << state.name;
        state.set(false);
        test::flushEvents();
        EXPECT_EQ(topMiddle().rgb(), scheme.outline.rgb()) << state.name;
    }

    // After keyboard navigation the primary ring lies where the border was.
    window.activateWindow();
    button->setFocus(Qt::TabFocusReason);
    test::flushEvents();
    EXPECT_EQ(topMiddle().rgb(), scheme.primary.rgb());
}

TEST(FocusRuleTest, ListRowsShowTheFocusAfterKeyboardNavigationOnly) {
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *view = new QListView;
    auto *model = new QStandardItemModel(3, 1, view);
    for (int row = 0; row < 3; ++row)
        model->setData(model->index(row, 0), QStringLiteral("Row %1").arg(row));
    view->setModel(model);
    ListRowDelegate delegate;
    view->setItemDelegate(&delegate);
    layout->addWidget(view);
    window.resize(320, 300);
    window.show();
    test::flushEvents();
    // The current row as the view would paint it while it has the focus.
    auto paintRow = [&] {
        QStyleOptionViewItem option;
        option.initFrom(view->viewport());
        option.widget = view;
        option.rect = QRect(0, 0, 300, 56);
        option.state = QStyle::State_Enabled;
        if (view->hasFocus())
            option.state |= QStyle::State_HasFocus;
        QImage image(300, 56, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        delegate.paint(&painter, option, model->index(0, 0));
        return image;
    };
    const FocusLooks looks = focusLooks(view, paintRow);
    EXPECT_NE(looks.byKeyboard, looks.unfocused);
    EXPECT_EQ(looks.byMouse, looks.unfocused);
    EXPECT_EQ(looks.clickedAfterKeyboard, looks.unfocused);
    // Arrow keys move the current row: from then on the ring shows.
    view->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(paintRow(), looks.byKeyboard);
}

// Qt moves the focus on by itself (with the reason of a Tab) when the
// focused control is hidden or disabled, and code moves it when a page or
// dialog opens: neither is the keyboard. The ring shows where the focus went
// only while the keyboard is in use, as browsers show :focus-visible.
TEST(FocusRuleTest, FocusMovedWithoutAKeyShowsTheRingOnlyWhileTheKeyboardIsInUse) {
    TidewellStyle style;
    enum class Move { hide, disable, code };
    for (const Move move : {Move::hide, Move::disable, Move::code}) {
        for (const bool keyboard : {false, true}) {
            QWidget window;
            auto *layout = new QVBoxLayout(&window);
            auto *send = new TextButton("Send");
            auto *back = new TextButton("Back to login");
            for (QPushButton *button : {send, back}) {
                button->setStyle(&style);
                layout->addWidget(button);
            }
            window.show();
            window.activateWindow();
            QApplication::setActiveWindow(&window);
            test::flushEvents();
            send->setFocus(Qt::MouseFocusReason);
            const QImage plain = back->grab().toImage();
            if (keyboard)
                QTest::keyClick(send, Qt::Key_A); // typing, say
            else
                pointAt(send);
            switch (move) {
            case Move::hide:
                send->hide();
                break;
            case Move::disable:
                send->setEnabled(false);
                break;
            case Move::code:
                back->setFocus(Qt::OtherFocusReason);
                break;
            }
            ASSERT_TRUE(back->hasFocus()) << int(move);
            EXPECT_EQ(showsKeyboardFocus(back), keyboard) << int(move) << " " << keyboard;
            EXPECT_EQ(back->grab().toImage() == plain, !keyboard) << int(move) << " " << keyboard;
        }
    }
}

TEST(FocusRuleTest, AFilledButtonWithAnIconLaysOutInBothDirections) {
    TidewellStyle style;
    for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        const bool rtl = direction == Qt::RightToLeft;
        FilledButton button(QString::fromUtf8("\u0631\u0641\u062a\u0646 \u0628\u0647 "
                                              "\u062f\u0627\u0646\u0644\u0648\u062f"));
        button.setStyle(&style);
        button.setIcon(materialIcon("download", Qt::red));
        button.setLayoutDirection(direction);
        button.resize(button.sizeHint());
        const QImage image = button.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const QColor fill = image.pixelColor(image.width() / 2, 2);
        // Columns with the icon (red) and with text (anything else that is
        // not the fill), along the middle band.
        int iconLeft = image.width(), iconRight = -1, textLeft = image.width(), textRight = -1;
        for (int y = image.height() / 2 - 9; y <= image.height() / 2 + 9; ++y)
            for (int x = 4; x < image.width() - 4; ++x) {
                const QColor c = image.pixelColor(x, y);
                const int distance = std::abs(c.red() - fill.red()) +
                                     std::abs(c.green() - fill.green()) +
                                     std::abs(c.blue() - fill.blue());
                if (distance < 90)
                    continue;
                const bool red = c.red() - c.green() > 90 && c.red() - c.blue() > 90;
                int &left = red ? iconLeft : textLeft;
                int &right = red ? iconRight : textRight;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        ASSERT_GE(iconRight, 0) << rtl;
        ASSERT_GE(textRight, 0) << rtl;
        // The icon leads: right of the text in right-to-left, a small gap.
        const int gap = rtl ? iconLeft - textRight : textLeft - iconRight;
        EXPECT_GT(gap, 0) << rtl;
        EXPECT_LE(gap, 14) << rtl;
        // The group sits inside the pill, centred.
        const int left = std::min(iconLeft, textLeft);
        const int right = image.width() - 1 - std::max(iconRight, textRight);
        EXPECT_GE(left, 12) << rtl;
        EXPECT_GE(right, 12) << rtl;
        EXPECT_LE(std::abs(left - right), 6) << rtl;
    }
}

// How far two pictures of the same size differ: the mean of the channels'
// absolute differences.
double meanDifference(const QImage &a, const QImage &b) {
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row);
            const QRgb q = y.pixel(col, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q)) + std::abs(qAlpha(p) - qAlpha(q));
        }
    return sum / (x.width() * x.height() * 4.0);
}

QImage iconPicture(const QString &name, Qt::LayoutDirection direction) {
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setLayoutDirection(direction);
    paintIcon(painter, QRectF(4, 4, 40, 40), name, Qt::black, 40);
    return image;
}

TEST(IconsTest, DirectionalIconsMirrorInRightToLeftOthersDoNot) {
    for (const char *name : {"arrow_forward", "arrow_back", "chevron_right", "navigate_next"}) {
        const QImage ltr = iconPicture(name, Qt::LeftToRight);
        const QImage rtl = iconPicture(name, Qt::RightToLeft);
        EXPECT_TRUE(isDirectionalIcon(QString::fromLatin1(name))) << name;
        // The right-to-left picture is the mirror image of the other.
        EXPECT_LT(4 * meanDifference(rtl, ltr.mirrored(true, false)), meanDifference(rtl, ltr))
            << name;
    }
    for (const char *name : {"search", "download", "more_vert"}) {
        EXPECT_FALSE(isDirectionalIcon(QString::fromLatin1(name))) << name;
        EXPECT_EQ(iconPicture(name, Qt::RightToLeft), iconPicture(name, Qt::LeftToRight)) << name;
    }
    // A back button asked to mirror is mirrored once, not twice.
    IconButton back("arrow_back", "Back");
    back.resize(40, 40);
    const QImage ltr = back.grab().toImage();
    back.setMirroredInRightToLeft(true);
    back.setLayoutDirection(Qt::RightToLeft);
    const QImage rtl = back.grab().toImage();
    EXPECT_LT(4 * meanDifference(rtl, ltr.mirrored(true, false)), meanDifference(rtl, ltr));
}

} // namespace
} // namespace tw
