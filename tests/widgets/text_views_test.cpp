// Text views and scrolling: emoji runs (ICU's emoji properties), the emoji
// family, the tooltip rule, clipping, and the scroll behaviour.

#include "widgets_test_support.h"

#include "widgets/emoji_runs.h"
#include "widgets/emoji_text.h"
#include "widgets/scroll.h"
#include "widgets/theme.h"
#include "widgets/tooltip_text.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QHelpEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScroller>
#include <QTest>
#include <QVBoxLayout>

namespace tw {
namespace {

// Turns each run into its kind and its substring, so one list comparison checks kinds, boundaries
// and order together. A run whose start or length is off shows up as wrong text. With emojiOnly
// the text runs are dropped, and "Port 7890 #1 *" then gives an empty list.
QStringList runTexts(const QString &text, bool emojiOnly = false) {
    QStringList out;
    for (const TextRun &run : emojiRuns(text))
        if (!emojiOnly || run.emoji)
            out << (run.emoji ? "E:" : "T:") + text.mid(run.start, run.length);
    return out;
}

TEST(EmojiRunsTest, TextIsCutAroundEachEmojiSequence) {
    EXPECT_EQ(runTexts(QString::fromUtf8("ab😀cd")),
              (QStringList{"T:ab", QString::fromUtf8("E:😀"), "T:cd"}));
    EXPECT_EQ(runTexts(QString::fromUtf8("😀")), (QStringList{QString::fromUtf8("E:😀")}));
    EXPECT_EQ(runTexts("plain text"), (QStringList{"T:plain text"}));
    // Empty input yields no runs at all, not one text run of length zero.
    EXPECT_TRUE(emojiRuns(QString()).isEmpty());
}

TEST(EmojiRunsTest, SequencesAreOneMatch) {
    struct Case {
        const char *text;
        QStringList emoji;
    };
    const QList<Case> cases{
        {"🇭🇰 HK", {QString::fromUtf8("E:🇭🇰")}},                               // flag
        {"👨‍👩‍👧!", {QString::fromUtf8("E:👨‍👩‍👧")}}, // joined
        {"👍🏽x", {QString::fromUtf8("E:👍🏽")}},                     // skin tone
        {"1️⃣ and #⃣", {QString::fromUtf8("E:1️⃣"), QString::fromUtf8("E:#⃣")}}, // keycaps
        {"🏴󠁧󠁢󠁳󠁣󠁴󠁿",
         {QString::fromUtf8("E:🏴󠁧󠁢󠁳󠁣󠁴󠁿")}},    // tag sequence
        {"❤️ yes, ❤︎ no", {QString::fromUtf8("E:❤️")}}, // presentation selectors
        {"Port 7890 #1 *", {}},                                     // digits and signs are text
        {"🇭🇰🇯🇵", {QString::fromUtf8("E:🇭🇰"), QString::fromUtf8("E:🇯🇵")}}, // two flags
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Text runs are left out of this comparison, so a case checks which sequences are found
        // and that each stays whole, such as two adjacent flags giving two entries rather than
        // one.
        EXPECT_EQ(runTexts(QString::fromUtf8(c.text), true), c.emoji);
    }
}

TEST(EmojiTextTest, KeycapsDrawAsOneGlyphOtherSequencesAsTheyAre) {
    struct Case {
        const char *text;
        const char *shown; // as laid out for drawing
    };
    // Dropping the selector is particular to keycaps: in the last case the heart keeps its own,
    // and the bare digit stays as it is.
    const QList<Case> cases{
        {"1️⃣ #️⃣ *️⃣", "1⃣ #⃣ *⃣"}, // keycaps lose their selector
        {"1⃣ x", "1⃣ x"},
        {"🇭🇰 👨‍👩‍👧 👍🏽 🏴󠁧󠁢󠁳󠁣󠁴󠁿 ❤️ 1",
         "🇭🇰 👨‍👩‍👧 👍🏽 🏴󠁧󠁢󠁳󠁣󠁴󠁿 ❤️ 1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const EmojiLayoutText shown = emojiLayoutText(QString::fromUtf8(c.text));
        EXPECT_EQ(shown.text, QString::fromUtf8(c.shown));
        // The emoji positions must index the shown text, not the input. Each dropped selector
        // shortens the text by one UTF-16 unit: in the first case the second keycap starts at 4 in
        // the input but at 3 in the shown text.
        EXPECT_EQ(shown.emoji, findEmoji(shown.text));
    }
    // Drawn: the keycap with its selector looks exactly like the keycap
    // glyph, one coloured key, not a digit beside an empty box.
    const TextStyle style = theme().textTheme().bodyLarge;
    EmojiText withSelector(QString::fromUtf8("1️⃣"), style);
    EmojiText glyph(QString::fromUtf8("1⃣"), style);
    // The widget reports the string it was given. The shortened form is for layout and must not
    // leak into text() or the accessible name.
    EXPECT_EQ(withSelector.text(), QString::fromUtf8("1️⃣"));
    EXPECT_EQ(withSelector.accessibleName(), QString::fromUtf8("1️⃣"));
    // Fatal on a mismatch, because images of different sizes could never compare equal and the
    // check below would say nothing about the glyph.
    ASSERT_EQ(withSelector.sizeHint(), glyph.sizeHint());
    withSelector.resize(withSelector.sizeHint());
    glyph.resize(glyph.sizeHint());
    EXPECT_EQ(withSelector.grab().toImage(), glyph.grab().toImage());
}

TEST(EmojiTextTest, EmojiGetTheEmojiFamilyAndTheRestKeepsTheStyle) {
    EmojiText text(QString::fromUtf8("ab😀cd"), theme().textTheme().bodyMedium);
    const auto formats = text.emojiFormats();
    ASSERT_EQ(formats.size(), 1);
    // Positions count UTF-16 units: "ab" fills 0 and 1, the emoji is a surrogate pair at 2 and 3,
    // and "cd" starts at 4 with no format of its own.
    EXPECT_EQ(formats[0].start, 2);
    EXPECT_EQ(formats[0].length, 2);
    EXPECT_EQ(formats[0].format.fontFamilies().toStringList(), QStringList{"Twemoji"});
    EXPECT_EQ(text.overflow(), TextOverflow::clip);
    // The family is served by the platform's colour emoji font.
    QFont font(emojiFontFamily());
    // QFontInfo gives the font that was really matched, not the family requested, so this depends
    // on the fonts available where the test runs.
    EXPECT_EQ(QFontInfo(font).family(), "Noto Color Emoji");
}

TEST(EmojiTextTest, ALineLimitClipsWhatDoesNotFit) {
    EmojiText text(QString::fromUtf8("🇭🇰 Hong Kong 01 · a description far too long for one line"),
                   theme().textTheme().bodyMedium, 1);
    // At 1000 pixels the text fits on one line, which gives the reference height for the narrow
    // widths below.
    const int oneLine = text.heightForWidth(1000);
    EXPECT_EQ(text.heightForWidth(120), oneLine);
    // The same text without a limit must grow at 120 pixels. That proves the width is too small
    // for one line, so the equal height above comes from the limit.
    EmojiText free(text.text(), theme().textTheme().bodyMedium);
    EXPECT_GT(free.heightForWidth(120), oneLine);
}

TEST(TooltipTextTest, OffersTheWholeTextOnlyWhenCut) {
    TooltipText text("A label that is long", theme().textTheme().titleSmall);
    // Rounded up because widgets have whole-pixel widths. The margins of 10 pixels keep both
    // checks clear of the exact boundary, which the next test covers.
    const int natural = int(std::ceil(text.measuredWidth()));
    text.show();
    text.resize(natural + 10, 20);
    EXPECT_FALSE(text.offersTooltip());
    text.resize(natural - 10, 20);
    EXPECT_TRUE(text.offersTooltip());
    EXPECT_EQ(text.toolTip(), "A label that is long");
    EXPECT_EQ(text.accessibleName(), "A label that is long");
    // Shown above the text.
    EXPECT_LT(text.tooltipPosition(20).y() + 16 + 20, text.mapToGlobal(QPoint(0, 0)).y());
}

TEST(TooltipTextTest, AnEqualWidthFits) {
    TooltipText text("Width", theme().textTheme().titleSmall);
    text.show();
    // A width equal to the measurement (which is whole here or rounded up).
    text.resize(int(std::ceil(text.measuredWidth())), 20);
    EXPECT_FALSE(text.offersTooltip());
}

// Twenty rows of 50 pixels make at least 1000 pixels of content in an area 200 high, so every test
// starts with a real scroll range. The scroll area takes ownership of the inner widget, which owns
// the layout and the rows; column is a borrowed pointer.
struct ScrollFixture : ::testing::Test {
    ScrollFixture() {
        area.resize(200, 200);
        auto *inner = new QWidget;
        column = new QVBoxLayout(inner);
        for (int i = 0; i < 20; ++i) {
            auto *row = new QLabel(QStringLiteral("Row %1").arg(i));
            row->setFixedHeight(50);
            column->addWidget(row);
        }
        area.setWidget(inner);
        // Lets the inner widget follow its layout's size, so deleting rows later really shrinks
        // the content.
        area.setWidgetResizable(true);
        bar = CommonScrollBar::attach(&area);
        BaseScrollBehavior::apply(&area);
        area.show();
        // Layout work is posted as events; handling them here settles the bar's range and size
        // before a test reads them.
        test::flushEvents();
    }
    QScrollArea area;
    QVBoxLayout *column;
    CommonScrollBar *bar;
};

TEST_F(ScrollFixture, TheBarIsAlwaysShownAndItsThumbFollowsTheValue) {
    EXPECT_EQ(area.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(bar->sizeHint().width(), CommonScrollBar::kThickness);
    EXPECT_EQ(bar->width(), CommonScrollBar::kThickness);
    EXPECT_DOUBLE_EQ(bar->thumbRect().top(), 0);
    bar->setValue(bar->maximum());
    EXPECT_NEAR(bar->thumbRect().bottom(), bar->height(), 0.5);
    // Dragging the thumb to the middle scrolls to the middle.
    bar->setValue(0);
    const QRectF thumb = bar->thumbRect();
    const QPoint grab = thumb.center().toPoint();
    // The thumb is gripped at its centre, so the pointer must end where that centre belongs. With
    // a bar of 200 and a thumb of 40 this is 80 + 20 = 100, leaving the thumb's top at 80 of its
    // 160 pixels of travel.
    const int middle = int((bar->height() - thumb.height()) / 2 + thumb.height() / 2);
    QTest::mousePress(bar, Qt::LeftButton, {}, grab);
    QTest::mouseMove(bar, QPoint(grab.x(), middle));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(grab.x(), middle));
    // Pixel rounding of the pointer and thumb moves the value, so a twentieth of the range plus
    // one is allowed.
    EXPECT_NEAR(bar->value(), bar->maximum() / 2, bar->maximum() / 20 + 1);
}

TEST_F(ScrollFixture, AListLeftBeyondItsEndIsBackAtTheBoundaryAtOnce) {
    area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
    // The content shrinks under the list's position.
    for (int i = 0; i < 10; ++i)
        delete column->itemAt(0)->widget();
    // Deleting a row also removes its layout item, so index 0 was the next row each time. Ten rows
    // remain, still taller than the area, so the new maximum is above zero.
    test::flushEvents();
    EXPECT_EQ(area.verticalScrollBar()->value(), area.verticalScrollBar()->maximum());
    // The range must still reach the end of the content; a maximum that is too small would satisfy
    // the check above while hiding the last rows.
    EXPECT_LE(area.widget()->height() - area.viewport()->height(),
              area.verticalScrollBar()->maximum());
}

TEST_F(ScrollFixture, DragScrollingNeverOvershootsAndASlowReleaseStartsNoFling) {
    // Qt keeps one scroller per target, so this is the viewport's own, with the properties in
    // force after the fixture applied the scroll behaviour.
    QScroller *scroller = QScroller::scroller(area.viewport());
    const QScrollerProperties properties = scroller->scrollerProperties();
    EXPECT_EQ(properties.scrollMetric(QScrollerProperties::VerticalOvershootPolicy)
                  .value<QScrollerProperties::OvershootPolicy>(),
              QScrollerProperties::OvershootAlwaysOff);
    EXPECT_GT(properties.scrollMetric(QScrollerProperties::MinimumVelocity).toDouble(), 0.0);
    // A slow drag (about 1 pixel in 100 ms), released: nothing keeps moving.
    qint64 t = 1000;
    // The timestamps are passed in, so the velocity does not depend on how fast the test runs: 40
    // pixels over 4 seconds, then a release 100 ms later at the same point.
    scroller->handleInput(QScroller::InputPress, QPointF(100, 150), t);
    for (int i = 1; i <= 40; ++i)
        scroller->handleInput(QScroller::InputMove, QPointF(100, 150 - i), t += 100);
    scroller->handleInput(QScroller::InputRelease, QPointF(100, 110), t += 100);
    EXPECT_NE(scroller->state(), QScroller::Scrolling);
}

} // namespace
} // namespace tw
