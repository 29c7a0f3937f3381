// The proxies view's rules without a window: how the tabs follow the group
// list, the delay box, the cell heights and the pacing of group tests.

#include "controller/delay_test.h"
#include "models/view_state.h"
#include "tabs/proxies/proxy_card_look.h"
#include "tabs/proxies/proxy_group_view.h"
#include "tabs/proxies/tab_rules.h"
#include "widgets/text_block.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <functional>

namespace tw {
namespace {

// Hands hand-made states, delays and proxy lists straight to the view's rule functions and
// compares what comes back, so nothing here needs a store or an engine. Where one rule has many
// inputs, a table pairs each input with its expected result, and the failure message names the
// row. Two tests need more of Qt: the result batch relies on posted events being run, and the text
// test paints into images and compares their pixels. The helper below builds the selector state;
// left without a second argument, it has no current group.
ProxiesSelectorState selector(QList<QString> names, std::optional<QString> current = {}) {
    return ProxiesSelectorState{std::move(names), std::move(current)};
}

// An empty next list means remove, whether or not there was an earlier state. Otherwise a missing
// earlier state or another group count means rebuild, an equal state means nothing, and the same
// count with any other difference touches the labels only.
TEST(ProxiesTabRules, TabsFollowTheGroupList) {
    using K = TabDecision::Kind;
    const auto abc = selector({"A", "B", "C"}, QString("B"));
    struct Case {
        const char *what;
        std::optional<ProxiesSelectorState> previous;
        ProxiesSelectorState next;
        std::optional<QString> initial;
        // The index counts only for a rebuild and is a place in the next list: going from A, B, C
        // to A, C with initial group C expects 1, not the 2 that C had before. The other kinds
        // expect 0.
        TabDecision expected;
    };
    const QList<Case> cases = {
        {"first state: the current group", std::nullopt, abc, std::nullopt, {K::rebuild, 1}},
        {"first state: the initial group wins", std::nullopt, abc, QString("C"), {K::rebuild, 2}},
        {"an unknown initial group falls back to the current",
         std::nullopt,
         abc,
         QString("Z"),
         {K::rebuild, 1}},
        {"neither found: the first",
         std::nullopt,
         selector({"A", "B"}, QString("Z")),
         std::nullopt,
         {K::rebuild, 0}},
        {"no current group: the first",
         std::nullopt,
         selector({"A", "B"}),
         std::nullopt,
         {K::rebuild, 0}},
        {"equal states: nothing", abc, abc, std::nullopt, {K::nothing, 0}},
        {"same count, other names: labels only",
         abc,
         selector({"X", "Y", "Z"}, QString("Y")),
         QString("C"),
         {K::labelsOnly, 0}},
        {"same count, other current group: labels only",
         abc,
         selector({"A", "B", "C"}, "C"),
         std::nullopt,
         {K::labelsOnly, 0}},
        {"another count: rebuilt at the initial group",
         abc,
         selector({"A", "C"}, QString("A")),
         QString("C"),
         {K::rebuild, 1}},
        {"no groups any more (direct mode)", abc, selector({}), std::nullopt, {K::remove, 0}},
        {"no groups at first", std::nullopt, selector({}), std::nullopt, {K::remove, 0}},
    };
    for (const Case &c : cases) {
        // A null pointer stands for "no state yet"; otherwise it points into the case, which
        // outlives the call.
        const ProxiesSelectorState *previous = c.previous ? &*c.previous : nullptr;
        const TabDecision decision = decideTabs(previous, c.next, c.initial);
        EXPECT_EQ(int(decision.kind), int(c.expected.kind)) << c.what;
        EXPECT_EQ(decision.index, c.expected.index) << c.what;
    }
}

TEST(ProxiesTabRules, ATabOutsideTheCurrentGroupsIsIgnored) {
    const QList<QString> groups{"A", "B"};
    EXPECT_EQ(groupForTab(1, groups), QString("B"));
    // With two groups, 2 is the first index past the end. -1 is what QTabBar reports when no tab
    // is current.
    EXPECT_EQ(groupForTab(2, groups), std::nullopt);
    EXPECT_EQ(groupForTab(-1, groups), std::nullopt);
    EXPECT_EQ(groupForTab(0, {}), std::nullopt);
}

TEST(ProxyCardRules, TheDelayBox) {
    using K = DelayLook::Kind;
    struct Case {
        std::optional<int> delay;
        K kind;
        QString text;
        std::optional<QRgb> color;
        bool testable;
    };
    // 599 and 600 pin the border between the good and the slow colour. A delay of 0 marks a test
    // under way, so that box alone cannot start another; a box with no delay or a timeout can.
    const QList<Case> cases = {
        {std::nullopt, K::bolt, "", std::nullopt, true},
        {0, K::spinner, "", std::nullopt, false},
        {-1, K::text, "Timeout", kDelayTimeoutColor, true},
        {1, K::text, "1 ms", kDelayGoodColor, true},
        {599, K::text, "599 ms", kDelayGoodColor, true},
        {600, K::text, "600 ms", kDelaySlowColor, true},
        {4000, K::text, "4000 ms", kDelaySlowColor, true},
    };
    for (const Case &c : cases) {
        const DelayLook look = delayLook(c.delay);
        const QString what = c.delay ? QString::number(*c.delay) : QStringLiteral("none");
        EXPECT_EQ(int(look.kind), int(c.kind)) << what.toStdString();
        EXPECT_EQ(look.text, c.text) << what.toStdString();
        // The colour is unwrapped only when present, so a look without one compares equal to a
        // case without one.
        EXPECT_EQ(look.color ? std::optional<QRgb>(look.color->rgba()) : std::nullopt, c.color)
            << what.toStdString();
        EXPECT_EQ(look.testable, c.testable) << what.toStdString();
    }
    EXPECT_EQ(proxyCardAccessibleName("jp-01", 120), "jp-01, 120 ms");
    EXPECT_EQ(proxyCardAccessibleName("jp-01", -1), "jp-01, Timeout");
    EXPECT_EQ(proxyCardAccessibleName("jp-01", std::nullopt), "jp-01");
}

TEST(ProxyCardRules, CellHeights) {
    // M, S, L = 20, 16, 14: base = 2 * 20 + 16 + 16 + 8 + 4 = 84.
    EXPECT_DOUBLE_EQ(getItemHeight(ProxyCardType::expand, 20, 16, 14), 84 + 14 + 6);
    // Shrink is the bare base; expand, above, adds the L height and 6 to it: 104.
    EXPECT_DOUBLE_EQ(getItemHeight(ProxyCardType::shrink, 20, 16, 14), 84);
    // Min drops one of the two M heights: 64.
    EXPECT_DOUBLE_EQ(getItemHeight(ProxyCardType::min, 20, 16, 14), 84 - 20);
}

TEST(DelayTestRules, NamesOnceAndGroupsOfAHundred) {
    QList<Proxy> proxies;
    for (int i = 0; i < 250; ++i)
        proxies.append(Proxy{QStringLiteral("p%1").arg(i), "Shadowsocks", std::nullopt});
    // Repeats, some of the first name, keep the first place only.
    proxies.insert(3, Proxy{"p0", "Shadowsocks", std::nullopt});
    proxies.append(Proxy{"p7", "Shadowsocks", std::nullopt});
    const QList<QString> names = uniqueProxyNames(proxies);
    ASSERT_EQ(names.size(), 250);
    EXPECT_EQ(names.first(), "p0");
    // The repeated p0 pushed p3 to place 4; with the repeat gone p3 is back at 3.
    EXPECT_EQ(names.at(3), "p3");
    // The p7 appended after p249 must not move p7 to the end.
    EXPECT_EQ(names.last(), "p249");
    EXPECT_EQ(delayTestBatches(250), (QList<int>{100, 100, 50}));
    // An exact multiple leaves no empty batch behind it.
    EXPECT_EQ(delayTestBatches(100), (QList<int>{100}));
    EXPECT_EQ(delayTestBatches(0), (QList<int>{}));
}

// Results of a group test are stored a turn of the event loop at a time:
// nothing before the turn ends, then everything of that turn at once and in
// the order it came; an explicit flush and the batch's end store the rest.
TEST(DelayTestRules, ResultsAreStoredOncePerTurnInOrder) {
    QObject context;
    // The callback holds this list by reference and the batch may still store when it is
    // destroyed. Declared before the batch, the list outlives it even if an ASSERT returns early.
    QList<QList<Delay>> stored;
    auto batch = std::make_shared<DelayResultBatch>(
        &context, [&](const QList<Delay> &delays) { stored.append(delays); });
    // -9 stands for a missing value, to keep it apart from -1, a real result.
    const auto names = [](const QList<Delay> &delays) {
        QStringList out;
        for (const Delay &delay : delays)
            out << delay.name + QLatin1Char('=') + QString::number(delay.value.value_or(-9));
        return out.join(QLatin1Char(' '));
    };
    batch->add(Delay{"a", "u", 10});
    batch->add(Delay{"b", "u", 20});
    // A second result for the same name is kept beside the first, not merged: the turn delivers
    // a=10 and a=30.
    batch->add(Delay{"a", "u", 30});
    EXPECT_TRUE(stored.isEmpty());
    QCoreApplication::processEvents();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(names(stored.at(0)), "a=10 b=20 a=30");
    QCoreApplication::processEvents();
    EXPECT_EQ(stored.size(), 1) << "an empty turn stores nothing";

    batch->add(Delay{"c", "u", std::nullopt});
    batch->flush();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(names(stored.at(1)), "c=-9");
    QCoreApplication::processEvents();
    EXPECT_EQ(stored.size(), 2) << "the posted turn finds nothing left";

    batch->add(Delay{"d", "u", -1});
    // This drops the test's only reference while a turn is still posted. The result must be stored
    // right here, so the posted turn cannot be what keeps the batch alive, and running it later
    // must add nothing.
    batch.reset();
    ASSERT_EQ(stored.size(), 3) << "the batch's end stores what is pending";
    EXPECT_EQ(names(stored.at(2)), "d=-1");
    QCoreApplication::processEvents();
    EXPECT_EQ(stored.size(), 3);
}

// The cards draw their texts from layouts prepared once and kept: drawn that
// way a text looks exactly as laid out afresh, cut or not, either direction,
// and the prepared layout can be drawn again.
TEST(ProxyCardRules, APreparedTextDrawsAsAFreshOne) {
    struct Case {
        QString text;
        int maxLines;
        Qt::LayoutDirection direction;
    };
    const QList<Case> cases = {
        {"HK-02", 1, Qt::LeftToRight},
        {"a proxy name far too long for the card it sits on, cut with an ellipsis", 2,
         Qt::LeftToRight},
        {QString::fromUtf8("سرور تهران شماره یک با نامی بلند برای کارت"), 1, Qt::RightToLeft},
    };
    QFont font;
    font.setPixelSize(14);
    // The left edge lies on a half pixel, so both ways of drawing must also agree on fractional
    // positions. The box ends at 123.5 by 42, inside the 130 by 50 image.
    const QRectF box(3.5, 2, 120, 40);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        TextBlock block;
        block.setFont(font);
        block.setDirection(c.direction);
        block.setMaxLines(c.maxLines);
        block.setOverflow(TextOverflow::ellipsis);
        block.setText(c.text);
        // Each call starts from a new white image, so comparing two results compares only what was
        // painted.
        const auto draw = [&](const std::function<void(QPainter &)> &paint) {
            QImage image(130, 50, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            paint(painter);
            return image;
        };
        // Painted before anything is prepared, so the reference cannot depend on the prepared
        // layout.
        const QImage fresh = draw([&](QPainter &p) { block.paint(p, box, Qt::black); });
        // Prepared for the width of the box it is then drawn in; line breaks and the cut depend on
        // that width.
        const TextBlock::Prepared prepared = block.prepare(box.width());
        EXPECT_EQ(draw([&](QPainter &p) { block.paint(p, box, Qt::black, prepared); }), fresh);
        EXPECT_EQ(draw([&](QPainter &p) { block.paint(p, box, Qt::black, prepared); }), fresh)
            << "drawn a second time";
        EXPECT_EQ(block.isCut(box.width()), prepared.cut);
    }
}

TEST(ProxyGroupRules, DirectAndRejectNeverShow) {
    // The last entry differs from the first in letter case and type: an ordinary proxy named
    // "direct" has to stay, and the order is kept.
    const QList<Proxy> sorted{{"DIRECT", "Direct", std::nullopt},
                              {"a", "Vmess", std::nullopt},
                              {"REJECT", "Reject", std::nullopt},
                              {"direct", "Vmess", std::nullopt}};
    QStringList shown;
    for (const Proxy &proxy : ProxyGroupView::withoutBuiltIns(sorted))
        shown << proxy.name;
    EXPECT_EQ(shown, (QStringList{"a", "direct"}));
}

} // namespace
} // namespace tw
