// The message layer: messages wait while the offset is (0, 0), each card
// lives 3 s from its own appearance, the newest stands lowest, and the
// animations run on the manual clock (no test waits for real time).
#include "shell/message_layer.h"
#include "widgets/motion.h"

#include "shell_test_support.h"

#include <QGraphicsOpacityEffect>

#include <gtest/gtest.h>

using namespace tw;

namespace {

// These tests check the timing and geometry of MessageLayer on a host of 800 by 560, where time
// moves only through clock.advance. message() stores a text, an offset other than (0, 0) lets it
// become a card, and the card slides in, stays and leaves. Since a card's widget includes a shadow
// margin of 6 on each side, the checks add or subtract 6 to reach the visible edge. The clock is
// declared before the host, so it is there first and outlives the host and its layer.
class MessageLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both sources of reduced motion are cleared, so a machine that has it switched on doesn't
        // turn the slide tests into jumps.
        qunsetenv("TIDEWELL_REDUCED_MOTION");
        setSystemReducedMotion(false);
        host.resize(800, 560);
        layer = new MessageLayer(&host);
        layer->setGeometry(host.rect());
        host.show();
    }
    // The setting outlives the fixture, so it is put back for the tests that follow.
    void TearDown() override { setSystemReducedMotion(false); }

    QStringList shownTexts() const {
        QStringList out;
        for (MessageCard *card : layer->cards())
            out << card->message().text;
        return out;
    }

    ManualAnimationClock clock;
    QWidget host;
    MessageLayer *layer = nullptr;
};

} // namespace

TEST_F(MessageLayerTest, MessagesWaitWhileTheOffsetIsZeroThenLive3sFromAppearing) {
    layer->message(QStringLiteral("first"));
    layer->message(QString()); // an empty text shows nothing
    // Far more than 3 s pass, yet the waiting message doesn't age. The count of 1 also shows that
    // the empty text wasn't stored.
    clock.advance(10000);
    EXPECT_EQ(layer->messages().size(), 1);
    EXPECT_TRUE(layer->cards().isEmpty());

    layer->setOffset(QPointF(80, 0)); // the navigation bar is laid out
    ASSERT_EQ(layer->cards().size(), 1);
    clock.advance(2900);
    EXPECT_EQ(layer->messages().size(), 1);
    clock.advance(100); // 3 s: the card starts leaving
    EXPECT_EQ(layer->messages().size(), 1);
    // The message stays listed while its card leaves and goes once the 450 ms of that animation
    // are over.
    clock.advance(450);
    tw::test::drainEvents();
    EXPECT_TRUE(layer->messages().isEmpty());
    EXPECT_TRUE(layer->cards().isEmpty());
}

TEST_F(MessageLayerTest, EachCardLeaves3sAfterItsOwnAppearanceTheNewestLowest) {
    layer->setOffset(QPointF(80, 0));
    layer->message(QStringLiteral("one"));
    clock.advance(400);
    layer->message(QStringLiteral("two"));
    clock.advance(400);
    layer->message(QStringLiteral("three"));
    // The cards appeared at 0, 400 and 800 ms and the clock now stands at 1250, so the last one
    // has just finished its 450 ms slide and the positions are final.
    clock.advance(450);
    tw::test::drainEvents();
    ASSERT_EQ(shownTexts(), (QStringList{"one", "two", "three"}));
    const QList<MessageCard *> cards = layer->cards();
    EXPECT_LT(cards[0]->geometry().bottom(), cards[1]->geometry().top());
    EXPECT_LT(cards[1]->geometry().bottom(), cards[2]->geometry().top());
    // 8 from the start edge (plus the offset), 16 from the bottom, 12 apart
    // (the cards' shadow margins aside).
    EXPECT_EQ(cards[2]->geometry().left() + 6, 8 + 80);
    // QRect::bottom() is the last row inside the rectangle, hence the + 1: the visible edge lies
    // at 544.
    EXPECT_EQ(cards[2]->geometry().bottom() - 6 + 1, 560 - 16);
    // A visible gap of 12 is just the two margins of 6, so the widgets themselves touch without
    // overlapping.
    EXPECT_EQ(cards[2]->geometry().top() + 6 - (cards[1]->geometry().bottom() - 6 + 1), 12);

    // This brings the clock to 3450. "two" is then 3050 ms old and already leaving, but still
    // counts as shown until it reaches 3450 itself, 400 ms later.
    clock.advance(3000 + 450 - 1250); // "one" is 3.45 s old
    tw::test::drainEvents();
    EXPECT_EQ(shownTexts(), (QStringList{"two", "three"}));
    clock.advance(400);
    tw::test::drainEvents();
    EXPECT_EQ(shownTexts(), (QStringList{"three"}));
    clock.advance(400);
    tw::test::drainEvents();
    EXPECT_TRUE(shownTexts().isEmpty());
}

TEST_F(MessageLayerTest, ACardSlidesAndFadesInFromTheStartEdge) {
    layer->setOffset(QPointF(80, 0));
    layer->message(QStringLiteral("hello"));
    // value(0) gives a null pointer for an empty list, which the next line turns into a clean
    // failure.
    MessageCard *card = layer->cards().value(0);
    ASSERT_NE(card, nullptr);
    // One small step lets the animation place the card at its start, so startX is a real first
    // position.
    clock.advance(1);
    const int startX = card->geometry().left();
    clock.advance(45); // a tenth: moving, half faded in
    EXPECT_GT(card->geometry().left(), startX);
    EXPECT_GT(card->opacity(), 0.0);
    EXPECT_LT(card->opacity(), 1.0);
    clock.advance(450);
    EXPECT_DOUBLE_EQ(card->opacity(), 1.0);
    EXPECT_EQ(card->geometry().left() + 6, 88);
    // opacity() is the card's own number; the graphics effect is what gets painted, so both must
    // reach 1.
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(card->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_DOUBLE_EQ(effect->opacity(), 1.0);
}

TEST_F(MessageLayerTest, UnderReducedMotionCardsJumpButStillStay3s) {
    setSystemReducedMotion(true);
    // Only (0, 0) means hidden: an offset with a zero x and a negative y shows the cards and lifts
    // them by 56.
    layer->setOffset(QPointF(0, -56)); // the mobile layout moves it up
    layer->message(QStringLiteral("quiet"));
    clock.advance(1);
    MessageCard *card = layer->cards().value(0);
    ASSERT_NE(card, nullptr);
    EXPECT_DOUBLE_EQ(card->opacity(), 1.0);
    EXPECT_EQ(card->geometry().bottom() - 6 + 1, 560 - 16 - 56);
    // The card is 2991 ms old here and 3011 after the next step, where it is gone at once, with no
    // 450 ms for leaving.
    clock.advance(2990);
    EXPECT_EQ(layer->cards().size(), 1);
    clock.advance(20);
    tw::test::drainEvents();
    EXPECT_TRUE(layer->cards().isEmpty());
}

TEST_F(MessageLayerTest, HidingTheLayerAgainPutsTheCardsAwayButKeepsTheMessages) {
    layer->setOffset(QPointF(80, 0));
    layer->message(QStringLiteral("kept"));
    clock.advance(1000);
    layer->setOffset(QPointF(0, 0));
    tw::test::drainEvents();
    EXPECT_TRUE(layer->cards().isEmpty());
    EXPECT_EQ(layer->messages().size(), 1);
    layer->setOffset(QPointF(80, 0)); // a new card, a new 3 s
    // Counted from its first appearance the message would be 3900 ms old; the card still stands,
    // so the 3 s began anew.
    clock.advance(2900);
    EXPECT_EQ(layer->cards().size(), 1);
}

TEST_F(MessageLayerTest, ALongTextIsCutAfterFiveLinesAndTheColumnIsHalfTheWidth) {
    layer->setOffset(QPointF(80, 0));
    // Half of 800 plus 16 gives 416.
    EXPECT_DOUBLE_EQ(layer->columnWidth(), 800 / 2.0 + 16);
    QString longText;
    for (int i = 0; i < 200; ++i)
        longText += QStringLiteral("word%1 ").arg(i);
    layer->message(longText);
    layer->message(QStringLiteral("short"));
    clock.advance(450);
    const QList<MessageCard *> cards = layer->cards();
    ASSERT_EQ(cards.size(), 2);
    const int lineSpacing = cards[0]->fontMetrics().lineSpacing();
    // Without the two shadow margins (12), the height is five text lines plus 24 of padding.
    EXPECT_EQ(cards[0]->height() - 12, 5 * lineSpacing + 24);
    EXPECT_LE(cards[0]->width() - 12, int(layer->columnWidth()) - 8);
    EXPECT_LT(cards[1]->width(), cards[0]->width()); // a short text, a narrow card
}

TEST_F(MessageLayerTest, RightToLeftTheColumnStandsAtTheRight) {
    // Set before a card exists. The start edge is now the right one, so the offset of 80 pushes
    // the card to the left: its visible edge lies at 800 - 8 - 80 = 712.
    host.setLayoutDirection(Qt::RightToLeft);
    layer->setOffset(QPointF(80, 0));
    layer->message(QStringLiteral("پیام"));
    clock.advance(450);
    MessageCard *card = layer->cards().value(0);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->geometry().right() - 6 + 1, 800 - 8 - 80);
}
