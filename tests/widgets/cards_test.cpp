// Cards and small display controls: the card's border and background for
// each state (on the pixels of a grab), the kept card shapes against the
// drawn ones, the overlay, cards without a press,
// the header's cut label, the usage view, the floating layout and the
// colour swatch.

#include "widgets_test_support.h"

#include "l10n/app_localizations.h"
#include "ui_support/color_ext.h"
#include "widgets/banded_fill.h"
#include "widgets/buttons.h"
#include "widgets/card.h"
#include "widgets/card_shape.h"
#include "widgets/color_scheme_box.h"
#include "widgets/grid.h"
#include "widgets/icons.h"
#include "widgets/info_header.h"
#include "widgets/select_icon.h"
#include "widgets/setting_text_card.h"
#include "widgets/subscription_info_view.h"
#include "widgets/theme.h"
#include "widgets/tooltip_text.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPainterPath>
#include <QTest>

namespace tw {
namespace {

// A colour drawn over the surface colour (how a grab shows a translucent one).
QColor over(const QColor &top, const QColor &below) {
    // Each channel is top * a + below * (1 - a): at alpha 0.15 a channel of 0 over 1 gives 0.85.
    // The result is opaque, and the alpha of `below` plays no part.
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + below.redF() * (1 - a)),
                            float(top.greenF() * a + below.greenF() * (1 - a)),
                            float(top.blueF() * a + below.blueF() * (1 - a)));
}

// Compares channel by channel on the 0 to 255 scale and leaves alpha out; a tolerance of 0 asks
// for the exact colour.
bool near(const QColor &a, const QColor &b, int tolerance = 6) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

TEST(CommonCardLookTest, BorderAndBackgroundFollowTheStateTable) {
    const ColorScheme &s = theme().colorScheme();
    const CardStates rest;
    // Each state is set alone, so any one of the three must be enough to change the border.
    for (const CardStates &active : {CardStates{true, false, false}, CardStates{false, true, false},
                                     CardStates{false, false, true}}) {
        EXPECT_EQ(CommonCard::getBorderSide(s, active, true).color, toLight(s.primary));
        EXPECT_EQ(CommonCard::getBorderSide(s, active, false).color, toLighter(s.primary));
    }
    EXPECT_EQ(CommonCard::getBorderSide(s, rest, true).color, s.primary);
    EXPECT_EQ(CommonCard::getBorderSide(s, rest, false).color, toSoft(s.onSurface));
    EXPECT_EQ(CommonCard::getBorderSide(s, rest, false).width, 1);
    EXPECT_EQ(CommonCard::getBackgroundColor(s, CommonCardType::filled, true),
              s.secondaryContainer);
    EXPECT_EQ(CommonCard::getBackgroundColor(s, CommonCardType::filled, false), s.surfaceContainer);
    // No value means no fill at all, which for a plain card holds even when it is selected.
    EXPECT_EQ(CommonCard::getBackgroundColor(s, CommonCardType::plain, true), std::nullopt);
    // Without the container roles: secondary and surface.
    ColorScheme bare = s;
    // An invalid QColor stands for a role the scheme doesn't have.
    bare.secondaryContainer = QColor();
    bare.surfaceContainer = QColor();
    EXPECT_EQ(CommonCard::getBackgroundColor(bare, CommonCardType::filled, true), s.secondary);
    EXPECT_EQ(CommonCard::getBackgroundColor(bare, CommonCardType::filled, false), s.surface);
}

// A page of `ratio` with a shape painted on it: from the kept picture (twice:
// made, then copied) or drawn.
QImage painted(double ratio, const std::function<void(QPainter &)> &paint, QSize size = {120, 90}) {
    // The image is sized in device pixels while the painter works in logical ones: 120 by 90 at
    // ratio 1.5 makes 180 by 135 pixels.
    QImage page(size * ratio, QImage::Format_ARGB32_Premultiplied);
    page.setDevicePixelRatio(ratio);
    // An opaque colour with three different channels, so that a gap or a wrong blend of a
    // translucent border shows in the comparison.
    page.fill(QColor(0x40, 0x80, 0x60));
    QPainter painter(&page);
    // At ratio 1.5 this shift is 4.5 by 3 device pixels, so even a rectangle at whole coordinates
    // can land between pixels.
    painter.translate(3, 2); // as a child widget's painter is moved
    paint(painter);
    return page;
}

TEST(CardShapeTest, TheCopyLandsOnThePixelsTheDrawingWould) {
    const ColorScheme &s = theme().colorScheme();
    struct Case {
        const char *what;
        QRectF rect;
        double ratio;
        CardShapeLook look;
    };
    // An invalid colour leaves that part out: `filled` has no ring, and `bare` below has neither
    // fill nor ring.
    const CardShapeLook filled{s.surfaceContainer, toSoft(s.onSurface), 1, QColor(), 12};
    const CardShapeLook bare{QColor(), s.primary, 1, QColor(), 12};
    const CardShapeLook ringed{s.secondaryContainer, toLight(s.primary), 1, s.primary, 12};
    // What matters is where the edge lands on the device grid, the painter's shift included. At
    // ratio two, (4.5, 4.25) becomes (4.5 + 3) * 2 = 15 and (4.25 + 2) * 2 = 12.5, whole across
    // and half a pixel down.
    const Case cases[] = {
        {"filled, whole pixels", QRectF(4, 4, 100, 60), 1, filled},
        {"no fill", QRectF(4, 4, 100, 60), 1, bare},
        {"focus ring", QRectF(4, 4, 100, 60), 1, ringed},
        {"half a pixel in", QRectF(4.5, 4.5, 100, 60), 1, filled},
        {"a quarter in, an odd size", QRectF(4.25, 6.75, 97.5, 61.25), 1, ringed},
        {"ratio two", QRectF(4, 4, 100, 60), 2, ringed},
        {"ratio two, half a pixel in", QRectF(4.5, 4.25, 100, 60), 2, filled},
        {"ratio one and a half", QRectF(4, 4, 100, 60), 1.5, filled},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each case, so that the count of one below belongs to this case's look.
        forgetCardShapes();
        // The reference picture: drawCardLook paints directly, while paintCardLook goes through
        // the kept pictures.
        const QImage drawn =
            painted(c.ratio, [&](QPainter &p) { drawCardLook(p, c.rect, c.look); });
        const QImage made =
            painted(c.ratio, [&](QPainter &p) { paintCardLook(p, c.rect, c.look); });
        EXPECT_EQ(keptCardShapes(), 1);
        // The same call again now finds the picture made above; a count still at one shows that no
        // second one was stored.
        const QImage copied =
            painted(c.ratio, [&](QPainter &p) { paintCardLook(p, c.rect, c.look); });
        EXPECT_EQ(keptCardShapes(), 1);
        // Only the rounding of a fill composed before it lands, not a shift.
        EXPECT_LE(test::largestDifference(drawn, made), 2);
        EXPECT_LE(test::largestDifference(drawn, copied), 2);
    }
}

// A scroll bar's track and thumb, filled in bands, against one fill of the
// same shape: tall enough to be split, short enough to be filled whole, at
// whole and half pixels and at ratios one, one and a half and two; with a
// translucent colour a line covered twice or missed would show.
TEST(BandedFillTest, TheBandsCoverWhatOneFillWould) {
    // Alpha 0x60 is about 0.38. A line covered twice would reach 1 - 0.62 * 0.62 = 0.61, which
    // moves the page's green by about 22 levels, far over the tolerance of 2.
    const QColor soft(0x10, 0x20, 0x30, 0x60);
    // Taller than a card's page: a bar is split from 96 device lines.
    const QSize page(120, 300);
    auto oneFill = [&](const QRectF &rect, double radius) {
        // Captures by value because the returned function runs after `rect` and `radius`, the
        // parameters here, are gone.
        return [=](QPainter &p) {
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            path.addRoundedRect(rect, radius, radius);
            p.fillPath(path, soft);
        };
    };
    struct Case {
        const char *what;
        QRectF rect;
        double radius;
        double ratio;
    };
    // The limit counts device lines, so the ratio matters: 180 at ratio two is 360 lines and 181.5
    // at one and a half is about 272, both split, while the short thumb has 24 and is not.
    const Case cases[] = {
        {"a track, whole pixels", QRectF(100, 0, 8, 290), 4, 1},
        {"a thumb, half pixels", QRectF(100, 3.5, 8, 170.25), 4, 1},
        {"a short thumb, filled whole", QRectF(100, 10, 8, 24), 4, 1},
        {"ratio two", QRectF(100, 0.5, 8, 180), 4, 2},
        {"ratio one and a half", QRectF(100, 1.25, 8, 181.5), 4, 1.5},
        {"a wide radius", QRectF(20, 2, 60, 284), 8, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QImage whole = painted(c.ratio, oneFill(c.rect, c.radius), page);
        const QImage banded = painted(
            c.ratio, [&](QPainter &p) { fillRoundedRectInBands(p, c.rect, c.radius, soft); }, page);
        // The arcs' edges round apart by a step or two; a line covered twice
        // or missed would be off by tens.
        EXPECT_LE(test::largestDifference(whole, banded), 2);
    }
    // A transformed painter (a transition) takes the one fill.
    auto scaled = [&](const std::function<void(QPainter &)> &paint) {
        return painted(
            1,
            [&](QPainter &p) {
                p.scale(1.2, 0.9);
                paint(p);
            },
            page);
    };
    const QRectF tall(100, 0, 8, 250);
    EXPECT_EQ(scaled(oneFill(tall, 4)),
              scaled([&](QPainter &p) { fillRoundedRectInBands(p, tall, 4, soft); }));
}

TEST(CardShapeTest, APaletteOrStateChangeDrawsTheNewShape) {
    const ColorScheme light = ColorScheme::fromSeed(QColor(0x21, 0x96, 0xF3), Brightness::light);
    const ColorScheme dark = ColorScheme::fromSeed(QColor(0x21, 0x96, 0xF3), Brightness::dark);
    const ColorScheme other = ColorScheme::fromSeed(QColor(0xE9, 0x1E, 0x63), Brightness::light);
    // A change of the card's fill alone.
    ColorScheme fillOnly = other;
    // Same seed and so the same border as `other`; a picture looked up without regard to the fill
    // would come back in the wrong colour.
    fillOnly.surfaceContainer = QColor(0xF0, 0xE0, 0xD0);
    const QRectF rect(4, 4, 100, 60);
    struct Step {
        const char *what;
        const ColorScheme *scheme;
        CardStates states;
        bool selected;
    };
    const Step steps[] = {
        {"light at rest", &light, {}, false},
        {"dark at rest", &dark, {}, false},
        {"another seed", &other, {}, false},
        {"another fill only", &fillOnly, {}, false},
        {"hovered", &other, {true, false, false}, false},
        {"focused", &other, {false, true, false}, false},
        {"selected", &other, {}, true},
        {"light at rest again", &light, {}, false},
    };
    // Emptied once before the loop and not in it, so the pictures of earlier steps are still there
    // to be taken by mistake.
    forgetCardShapes();
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        const auto paint = [&](QPainter &p) {
            paintCardShape(p, rect, *step.scheme, step.states, step.selected);
        };
        const QImage shown = painted(1, paint);
        // The drawing that shape stands for, with the same colours.
        CardShapeLook look;
        // The expected look is put together from the card's own border and background rules,
        // whereas paintCardShape above gets just the scheme and the states.
        const CardBorder border =
            CommonCard::getBorderSide(*step.scheme, step.states, step.selected);
        // A filled card always has a background, so the optional can be read without a check.
        look.fill =
            *CommonCard::getBackgroundColor(*step.scheme, CommonCardType::filled, step.selected);
        look.border = border.color;
        look.borderWidth = border.width;
        // Focus changes two things: the border colour, through getBorderSide, and this extra ring.
        if (step.states.focused)
            look.ring = step.scheme->primary;
        const QImage drawn = painted(1, [&](QPainter &p) { drawCardLook(p, rect, look); });
        EXPECT_LE(test::largestDifference(drawn, shown), 2);
        // With the painter's shift the card covers (7, 6) to (107, 66), so this pixel is well
        // inside the fill and must match exactly.
        EXPECT_TRUE(near(shown.pixelColor(60, 40), look.fill, 0));
    }
    // Each look kept once: the last step found its picture again.
    EXPECT_EQ(keptCardShapes(), 7);
}

TEST(CardShapeTest, ARotatedOrFadedPainterDrawsTheShapeItself) {
    const ColorScheme &s = theme().colorScheme();
    const CardShapeLook look{s.surfaceContainer, s.primary, 1, QColor(), 12};
    const QRectF rect(20, 10, 60, 40);
    // Not emptied again between the painters, so the zero in each round also covers the rounds
    // before it.
    forgetCardShapes();
    const auto rotated = [&](QPainter &p) {
        p.rotate(8);
        paintCardLook(p, rect, look);
    };
    const auto faded = [&](QPainter &p) {
        p.setOpacity(0.5);
        paintCardLook(p, rect, look);
    };
    const auto scaled = [&](QPainter &p) {
        p.scale(0.9, 0.9);
        paintCardLook(p, rect, look);
    };
    // Each lambda has a type of its own; wrapping them in std::function gives the list one element
    // type.
    for (const auto &paint :
         {std::function<void(QPainter &)>(rotated), std::function<void(QPainter &)>(faded),
          std::function<void(QPainter &)>(scaled)}) {
        painted(1, paint);
        EXPECT_EQ(keptCardShapes(), 0);
    }
}

// Puts cards on a host window with a known background and reads their colours from a grab of that
// window. The cards and the focus sink are children of `host`, which deletes them.
struct CardFixture : ::testing::Test {
    CardFixture() {
        host.resize(300, 200);
        // Takes the focus when the window becomes active, so cards start at rest.
        focusSink = new QLineEdit(&host);
        // Clear of the cards made below, which end at (210, 110).
        focusSink->setGeometry(250, 150, 40, 30);
        host.setAutoFillBackground(true);
        QPalette palette = host.palette();
        // A translucent border shows what is behind it, so the host must be filled with the
        // surface colour that over() is given in the tests.
        palette.setColor(QPalette::Window, theme().colorScheme().surface);
        host.setPalette(palette);
    }
    // The default handler does nothing but is still a handler, which makes the card pressable; a
    // card without one is tested separately.
    CommonCard *make(
        bool selected, std::function<void()> onPressed = [] {}) {
        CommonCard::Options options;
        options.child = new QLabel("Subscription");
        options.isSelected = selected;
        options.onPressed = std::move(onPressed);
        auto *card = new CommonCard(options, &host);
        card->setGeometry(10, 10, 200, 100);
        card->show();
        host.show();
        host.activateWindow();
        test::flushEvents();
        // Comes after the window is active and its events are handled, so that the card doesn't
        // hold the focus when the test begins.
        focusSink->setFocus();
        return card;
    }
    // The border's pixel halfway down the left edge, the background inside,
    // as the window shows them.
    QColor border(CommonCard *card) {
        // With the card at (10, 10) this reads pixel (10, 60). It grabs the host and not the card,
        // so a translucent border is already blended with the background.
        return host.grab().toImage().pixelColor(card->pos() + QPoint(0, 50));
    }
    QColor background(CommonCard *card) {
        return host.grab().toImage().pixelColor(card->pos() + QPoint(150, 90));
    }
    QWidget host;
    QLineEdit *focusSink;
};

TEST_F(CardFixture, TheGrabShowsTheBorderAndBackgroundOfEachState) {
    const ColorScheme &s = theme().colorScheme();
    CommonCard *selected = make(true);
    EXPECT_TRUE(near(border(selected), over(s.primary, s.surface)));
    EXPECT_TRUE(near(background(selected), s.secondaryContainer));
    // Focus the keyboard moved there: the kit's ring in the primary colour
    // over the state's border (a ring only shows for that).
    selected->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(selected->states().focused);
    EXPECT_TRUE(near(border(selected), s.primary));
    EXPECT_TRUE(near(background(selected), s.secondaryContainer)); // states don't matter
    // Sets the pressed state directly, with no mouse event and no click.
    selected->setDown(true);
    EXPECT_TRUE(selected->states().pressed);
    selected->setDown(false);
    // The next card gets the same place, so this one has to go before the window is grabbed again.
    delete selected;

    CommonCard *plain = make(false);
    EXPECT_TRUE(near(border(plain), over(toSoft(s.onSurface), s.surface)));
    EXPECT_TRUE(near(background(plain), s.surfaceContainer));
    plain->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(near(border(plain), s.primary));
    EXPECT_TRUE(near(background(plain), s.surfaceContainer));
    // A click's focus shows no ring: the border stays the plain one.
    plain->setFocus(Qt::MouseFocusReason);
    // Takes the focus away first, so that the click below has to bring it in anew.
    focusSink->setFocus(Qt::MouseFocusReason);
    QTest::mouseClick(plain, Qt::LeftButton, {}, QPoint(150, 50));
    test::flushEvents();
    // `focused` depends on how the focus came: Tab set it above, a mouse click must not.
    EXPECT_FALSE(plain->states().focused);
    EXPECT_FALSE(near(border(plain), s.primary));
}

TEST_F(CardFixture, ACardWithoutOnPressedLooksTheSameButTakesNoPress) {
    CommonCard::Options options;
    options.child = new QLabel("Still");
    auto *card = new CommonCard(options, &host);
    card->setGeometry(10, 10, 200, 100);
    host.show();
    test::flushEvents();
    // Without a handler the card is no stop for the Tab key either.
    EXPECT_EQ(card->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(card->isPressable());
    int clicks = 0;
    // There is no handler to count calls, so the test listens to the button's own signal.
    QObject::connect(card, &QAbstractButton::clicked, [&clicks] { ++clicks; });
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(100, 50));
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(card->states().any());
    EXPECT_TRUE(near(background(card), theme().colorScheme().surfaceContainer));
    EXPECT_EQ(card->accessibleName(), "Still");
}

TEST_F(CardFixture, PressesSpaceAndEnterRunOnPressed) {
    int presses = 0;
    CommonCard *card = make(false, [&presses] { ++presses; });
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(100, 50));
    card->setFocus();
    QTest::keyClick(card, Qt::Key_Space);
    QTest::keyClick(card, Qt::Key_Return);
    // One click, one Space and one Return: the press and release of a key together count once.
    EXPECT_EQ(presses, 3);
}

TEST_F(CardFixture, TheOverlayCoversTheWholeCardHeaderIncludedOnlyWhileSelected) {
    CommonCard::Options options;
    options.info = Info{"Profiles", "description"};
    options.child = new QLabel("body");
    options.selectionOverlay = new SelectIcon;
    options.isSelected = true;
    options.onPressed = [] {};
    auto *card = new CommonCard(options, &host);
    card->setGeometry(0, 0, 240, 120);
    host.show();
    test::flushEvents();
    EXPECT_EQ(card->accessibleName(), "Profiles");
    // Covers the card's full rectangle and not just the body below the header.
    EXPECT_EQ(options.selectionOverlay->geometry(), card->rect());
    EXPECT_TRUE(options.selectionOverlay->isVisible());
    // The overlay lies on top of the card, so mouse events have to pass through it for the card to
    // be pressed.
    EXPECT_TRUE(options.selectionOverlay->testAttribute(Qt::WA_TransparentForMouseEvents));
    auto *header = card->findChild<InfoHeader *>();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->geometry().top(), 0);
    EXPECT_EQ(header->layout()->contentsMargins(), QMargins(16, 16, 16, 0));
    // Hides the overlay without deleting it, so the pointer kept in `options` can still be used.
    card->setSelected(false);
    EXPECT_FALSE(options.selectionOverlay->isVisible());
}

TEST(InfoHeaderTest, ALongLabelIsCutWithAnEllipsisAndOffersItsWholeText) {
    const QString label = "A profile name far too long for the header of a narrow card";
    InfoHeader header(Info{label, "description"});
    header.resize(200, header.sizeHint().height());
    header.show();
    test::flushEvents();
    EXPECT_TRUE(header.label()->offersTooltip());
    EXPECT_EQ(header.label()->toolTip(), label);
    // Now there is room for the whole text, and the tooltip offer must be withdrawn: it follows
    // the current width, not the first layout.
    header.resize(2000, header.height());
    test::flushEvents();
    EXPECT_FALSE(header.label()->offersTooltip());
}

TEST(SubscriptionInfoViewTest, UsageBarAndLine) {
    constexpr std::int64_t gib = std::int64_t(1) << 30;
    SubscriptionInfoView half(SubscriptionInfo{gib, gib, 4 * gib, 0});
    // Used is the sum of the first two numbers: (1 + 1) / 4 = 0.5. An expiry of 0 reads as long
    // term.
    EXPECT_DOUBLE_EQ(half.progress(), 0.5);
    EXPECT_EQ(half.usageText(), "2 GB / 4 GB · Long term effective");
    EXPECT_GT(half.sizeHint().height(), 6 + 8);

    SubscriptionInfoView over(SubscriptionInfo{3 * gib, 2 * gib, 4 * gib, 0});
    // 5 of 4 would be 1.25; the bar stops at 1.0 while the text goes on to show the real 5 GB.
    EXPECT_DOUBLE_EQ(over.progress(), 1.0);
    EXPECT_TRUE(over.usageText().startsWith("5 GB / 4 GB"));

    // Noon in local time, as the date is expected in local time too; midnight UTC would read as
    // 2029-12-31 west of Greenwich.
    const std::int64_t expire = DateTime::fromLocal(2030, 1, 1, 12).secsSinceEpoch();
    EXPECT_TRUE(SubscriptionInfoView::usageLine(SubscriptionInfo{0, 0, gib, expire})
                    .endsWith(" · 2030-01-01"));

    // With a total of 0 there is nothing to measure against, so the view shows no text and takes
    // no space, even with usage and an expiry given.
    SubscriptionInfoView none(SubscriptionInfo{gib, gib, 0, 1893456000});
    EXPECT_EQ(none.usageText(), QString());
    EXPECT_EQ(none.sizeHint(), QSize(0, 0));
}

TEST(FloatLayoutTest, TheFloatingButtonSits16FromTheLowerRightCorner) {
    auto *button = new FloatingButton("add", "Add");
    FloatLayout layout(new FloatWrapper(button), new NullStatus("No data"));
    layout.resize(400, 300);
    layout.show();
    test::flushEvents();
    // (width, height) is one past the button's last pixel, so the gap comes out as exactly 16: 400
    // - 16 = 384 and 300 - 16 = 284.
    const QPoint end = button->mapTo(&layout, QPoint(button->width(), button->height()));
    EXPECT_EQ(end, QPoint(400 - 16, 300 - 16));
    EXPECT_EQ(layout.child()->geometry(), layout.rect());
}

TEST(FloatLayoutTest, InRightToLeftTheFloatingButtonSits16FromTheLowerLeftCorner) {
    auto *button = new FloatingButton("save", "Save");
    FloatLayout layout(new FloatWrapper(button), new NullStatus("No data"));
    layout.resize(400, 300);
    layout.show();
    test::flushEvents();
    // A direction that changes while shown moves the button along.
    layout.setLayoutDirection(Qt::RightToLeft);
    test::flushEvents();
    // The mirrored corner: x is measured from the left edge, while the distance from the bottom is
    // unchanged.
    EXPECT_EQ(button->mapTo(&layout, QPoint(0, button->height())), QPoint(16, 300 - 16));
    layout.setLayoutDirection(Qt::LeftToRight);
    test::flushEvents();
    EXPECT_EQ(button->mapTo(&layout, QPoint(button->width(), button->height())),
              QPoint(400 - 16, 300 - 16));
    // Made right-to-left before it is shown.
    auto *early = new FloatingButton("save", "Save");
    QWidget holder;
    holder.setLayoutDirection(Qt::RightToLeft);
    // A child of `holder`, it inherits the direction from its parent instead of being set itself,
    // and is deleted with it.
    auto *rtl = new FloatLayout(new FloatWrapper(early), new NullStatus("No data"), &holder);
    rtl->resize(400, 300);
    holder.show();
    test::flushEvents();
    EXPECT_EQ(early->mapTo(rtl, QPoint(0, early->height())), QPoint(16, 300 - 16));
}

TEST(SettingTextCardTest, AFilledCardOfOneTextNamedByIt) {
    int presses = 0;
    SettingTextCard card("Rule", true, [&presses] { ++presses; });
    EXPECT_TRUE(card.isSelected());
    EXPECT_EQ(card.accessibleName(), "Rule");
    // The card is already selected, and a press still runs the handler.
    card.click();
    EXPECT_EQ(presses, 1);
}

TEST(ColorSchemeBoxTest, SystemOrSeededSchemeWithItsPatchesAndMarks) {
    // Only the light scheme is given, so the expected one is asked from the same object at the
    // theme's brightness, whichever that is.
    const ColorSchemes system{ColorScheme::fromSeed(QColor(0x3F51B5), Brightness::light),
                              std::nullopt};
    ColorSchemeBox systemBox(std::nullopt, false, nullptr, system);
    systemBox.resize(88, 88);
    systemBox.show();
    test::flushEvents();
    const ColorScheme expected =
        system.getColorSchemeForBrightness(theme().colorScheme().brightness);
    EXPECT_EQ(systemBox.scheme().primary, expected.primary);
    ASSERT_NE(systemBox.pickerIcon(), nullptr);
    // QRect's bottomRight is the last pixel inside, hence the extra 1: a gap of 4 in a box of 88
    // ends at 83.
    EXPECT_EQ(systemBox.pickerIcon()->geometry().bottomRight(), QPoint(88 - 4 - 1, 88 - 4 - 1));
    EXPECT_EQ(systemBox.card()->accessibleName(), appLocalizations().system());

    // This QColor constructor ignores the alpha bits, so six hex digits still give an opaque
    // colour.
    ColorSchemeBox seeded(QColor(0x009688), true, [] {});
    seeded.resize(88, 88);
    seeded.show();
    test::flushEvents();
    EXPECT_EQ(seeded.pickerIcon(), nullptr);
    EXPECT_EQ(seeded.card()->accessibleName(), appLocalizations().colorTeal()); // not its hex code
    const ColorScheme scheme = ColorScheme::fromSeed(QColor(0x009688), theme().brightness());
    EXPECT_EQ(seeded.patchColors(),
              (QList<QColor>{scheme.primary, scheme.secondary, scheme.tertiary}));
    // Primary on the left half, secondary top right, tertiary bottom right.
    const QImage image = seeded.grab().toImage();
    // The box is 88 wide, so its middle is 44 and the three samples are at (24, 44), (60, 28) and
    // (60, 60), one in each patch.
    const QPoint centre(44, 44);
    EXPECT_TRUE(near(image.pixelColor(centre + QPoint(-20, 0)), scheme.primary));
    EXPECT_TRUE(near(image.pixelColor(centre + QPoint(16, -16)), scheme.secondary));
    EXPECT_TRUE(near(image.pixelColor(centre + QPoint(16, 16)), scheme.tertiary));
    // Selected: the check mark over the card.
    ASSERT_NE(seeded.card()->selectionOverlay(), nullptr);
    EXPECT_TRUE(seeded.card()->selectionOverlay()->isVisible());
    EXPECT_EQ(seeded.card()->selectionOverlay()->geometry(), seeded.card()->rect());
    // The mark is hidden and not removed, so selectionOverlay() still returns it below.
    seeded.setSelected(false);
    EXPECT_FALSE(seeded.card()->selectionOverlay()->isVisible());
}

} // namespace
} // namespace tw
