// The navigation table: eight rows in order, constant rows identical on
// every call, the logs row made for openLogs, builders registered later.

#include "ui_support/navigation.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace tw {
namespace {

using M = NavigationItemMode;

TEST(NavigationTest, TheTableInOrderWithoutLogs) {
    Navigation navigation;
    const QList<NavigationItem> items = navigation.getItems();
    // Stops the test here on a wrong count, because the loop below runs to items.size() and would
    // index past the eight expected rows if the table grew.
    ASSERT_EQ(items.size(), 8);
    struct Row {
        PageLabel label;
        const char *icon;
        std::optional<QString> description;
        bool keep;
        // List equality depends on order, so dashboard's {mobile, desktop} and plans' {desktop,
        // mobile} are different values. An empty list means the row has no mode at all.
        QList<M> modes;
    };
    const QList<Row> expected{
        {PageLabel::dashboard, "dashboard", std::nullopt, true, {M::mobile, M::desktop}},
        {PageLabel::profiles, "folder", std::nullopt, true, {}},
        {PageLabel::requests, "view_timeline", "requestsDesc", true, {M::more}},
        {PageLabel::connections, "ballot", "connectionsDesc", true, {M::more}},
        {PageLabel::resources, "storage", "resourcesDesc", false, {M::more}},
        {PageLabel::logs, "adb", "logsDesc", true, {}},
        {PageLabel::plans, "card_membership", "plansDesc", true, {M::desktop, M::mobile}},
        {PageLabel::profile, "person", QString::fromUtf8("我的"), true, {M::desktop, M::mobile}},
    };
    for (qsizetype i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].label, expected[i].label);
        EXPECT_EQ(items[i].icon, QString::fromLatin1(expected[i].icon));
        EXPECT_EQ(items[i].description, expected[i].description);
        EXPECT_EQ(items[i].keep, expected[i].keep);
        EXPECT_EQ(items[i].modes, expected[i].modes);
        EXPECT_FALSE(items[i].path.has_value());
        EXPECT_TRUE(items[i].fragment);
    }
}

TEST(NavigationTest, ConstantRowsAreTheSameAndTheLogsRowFollowsOpenLogs) {
    Navigation navigation;
    const QList<NavigationItem> first = navigation.getItems();
    const QList<NavigationItem> second = navigation.getItems();
    // Row 5, the logs row, is left out: it depends on openLogs and is only compared by value
    // below.
    for (int i : {0, 1, 2, 3, 4, 6, 7}) {
        EXPECT_EQ(first[i], second[i]);
        // Compares addresses, so both calls must hand out the very same fragment object, not just
        // an equal one.
        EXPECT_EQ(first[i].fragment.get(), second[i].fragment.get());
    }
    EXPECT_EQ(first[5], second[5]);
    const QList<NavigationItem> open = navigation.getItems(true);
    // Opening the logs turns this row's modes from empty into desktop and more, which is why it
    // must differ from first[5] below.
    EXPECT_EQ(open[5].modes, (QList<M>{M::desktop, M::more}));
    EXPECT_EQ(open[5], navigation.getItems(true)[5]);
    EXPECT_NE(open[5], first[5]);
}

TEST(NavigationTest, BuildersRegisteredLaterServeTheSameRows) {
    Navigation navigation;
    const QList<NavigationItem> before = navigation.getItems();
    EXPECT_EQ((*before[0].fragment)(nullptr), nullptr); // nothing registered yet
    // Lives on the stack and the builder captures it by reference, so the builder must not be
    // called once this test has ended. It gets no parent, so no other widget deletes it.
    QWidget built;
    navigation.registerTab(PageLabel::dashboard, [&built](QWidget *) { return &built; });
    EXPECT_TRUE(navigation.hasTab(PageLabel::dashboard));
    const QList<NavigationItem> after = navigation.getItems();
    // The row stays equal although a builder arrived in between: registration changes what the
    // fragment returns when called, not the row.
    EXPECT_EQ(before[0], after[0]);
    EXPECT_EQ((*after[0].fragment)(nullptr), &built);
}

} // namespace
} // namespace tw
