#include "common/fixed_list.h"
#include "common/fixed_map.h"
#include "common/remembered.h"
#include "models/fixed_list_codec.h"

#include <gtest/gtest.h>

#include <QString>

#include <stdexcept>

namespace tw {
namespace {

QList<int> range(int from, int to) {
    QList<int> out;
    for (int i = from; i < to; ++i)
        out.append(i);
    return out;
}

TEST(FixedListTest, AddDropsOldestOnlyWhenFull) {
    FixedList<int> list(30, range(0, 30));
    list.add(30);
    EXPECT_EQ(list.size(), 30);
    EXPECT_EQ(list[0], 1);
    EXPECT_EQ(list[29], 30);

    FixedList<int> roomy(30, range(0, 5));
    roomy.add(5);
    EXPECT_EQ(roomy.list(), range(0, 6));
}

TEST(FixedListTest, IndexOutsideIsRangeError) {
    FixedList<int> list(3);
    EXPECT_THROW((void)list[0], std::out_of_range);
    list.add(1);
    EXPECT_THROW((void)list[-1], std::out_of_range);
    EXPECT_THROW((void)list[1], std::out_of_range);
}

TEST(FixedListTest, ZeroMaximumHoldsNothing) {
    FixedList<int> list;
    list.add(1);
    EXPECT_TRUE(list.isEmpty());
}

TEST(FixedListTest, CopyWithSharesItemsButIsANewObject) {
    FixedList<QString> first(3);
    first.add(QStringLiteral("a"));
    const FixedList<QString> copy = first.copyWith();
    EXPECT_FALSE(copy == first);
    EXPECT_EQ(copy.maxLength(), 3);

    first.add(QStringLiteral("b"));
    EXPECT_EQ(copy.list(), (QList<QString>{"a", "b"}));

    first.clear();
    EXPECT_TRUE(copy.isEmpty());
}

TEST(FixedListTest, EqualityIsIdentityNotContent) {
    FixedList<int> a(5, {1, 2});
    FixedList<int> b(5, {1, 2});
    EXPECT_FALSE(a == b);
    const FixedList<int> sameObject = a; // a C++ copy is a handle to the same list
    EXPECT_TRUE(sameObject == a);
    EXPECT_EQ(qHash(sameObject), qHash(a));
    a.add(3);
    EXPECT_EQ(sameObject.size(), 3);
}

TEST(FixedListTest, AddedCountsEveryAdditionAcrossHandlesAndClear) {
    FixedList<int> list(2);
    EXPECT_EQ(list.added(), 0U);
    list.add(1);
    // A new object over the same items counts with them.
    const FixedList<int> later = list.copyWith();
    list.add(2);
    list.add(3); // pushes 1 out, still counted
    EXPECT_EQ(list.added(), 3U);
    EXPECT_EQ(later.added(), 3U);
    list.clear();
    list.add(4);
    EXPECT_EQ(list.added(), 4U);
    EXPECT_EQ(list.list(), QList<int>{4});
}

TEST(FixedListTest, SnapshotIsNotReachedByLaterChanges) {
    FixedList<int> list(2, {1, 2});
    const QList<int> before = list.list();
    list.add(3);
    EXPECT_EQ(before, (QList<int>{1, 2}));
    EXPECT_EQ(list.list(), (QList<int>{2, 3}));
}

TEST(FixedListTest, CodecShowsItemsAndHashesByIdentity) {
    FixedList<int> list(4, {1, 2});
    EXPECT_EQ(JsonCodec<FixedList<int>>::text(list), QStringLiteral("[1, 2]"));
    EXPECT_EQ(JsonCodec<FixedList<int>>::write(list), Json::parse("[1,2]"));
    const auto back = JsonCodec<FixedList<int>>::read(Json::parse("[3,4,5]"));
    EXPECT_EQ(back.list(), (QList<int>{3, 4, 5}));
    EXPECT_EQ(back.maxLength(), 3);
    EXPECT_EQ(JsonCodec<FixedList<int>>::hash(list), qHash(list));
}

TEST(FixedMapTest, FullMapEvictsOldestKeyForANewKey) {
    FixedMap<QString, double> map;
    for (int i = 0; i < 1000; ++i)
        map.put(QString::number(i), i);
    map.put(QStringLiteral("new"), 1.5);
    EXPECT_EQ(map.size(), 1000);
    EXPECT_FALSE(map.get(QStringLiteral("0")).has_value());
    EXPECT_EQ(map.get(QStringLiteral("1")), 1.0);
    EXPECT_EQ(map.get(QStringLiteral("new")), 1.5);
    EXPECT_EQ(map.map().first().first, QStringLiteral("1"));
    EXPECT_EQ(map.map().last().first, QStringLiteral("new"));
}

TEST(FixedMapTest, PutOfHeldKeyReplacesValueAndKeepsItsPlace) {
    FixedMap<QString, int> map;
    map.put(QStringLiteral("a"), 1);
    map.put(QStringLiteral("b"), 2);
    map.put(QStringLiteral("a"), 3);
    EXPECT_EQ(map.size(), 2);
    EXPECT_EQ(map.get(QStringLiteral("a")), 3);
    const auto entries = map.map();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0], std::make_pair(QStringLiteral("a"), 3));
    EXPECT_EQ(entries[1], std::make_pair(QStringLiteral("b"), 2));
}

TEST(FixedMapTest, PutOfHeldKeyInFullMapEvictsNothing) {
    FixedMap<int, int> map;
    for (int i = 0; i < 1000; ++i)
        map.put(i, i);
    map.put(500, -1); // an old key, not the oldest
    map.put(0, -2);   // the oldest key itself
    EXPECT_EQ(map.size(), 1000);
    for (int i = 0; i < 1000; ++i)
        EXPECT_TRUE(map.contains(i)) << i;
    EXPECT_EQ(map.get(0), -2);
    EXPECT_EQ(map.get(500), -1);
    // Key 0 kept its place at the head: the next new key pushes it out.
    map.put(1000, 1000);
    EXPECT_FALSE(map.contains(0));
    EXPECT_TRUE(map.contains(1));
}

TEST(FixedMapTest, ClearThenRefillEvictsNothing) {
    FixedMap<int, int> map;
    for (int i = 0; i < 1000; ++i)
        map.put(i, i);
    map.clear();
    EXPECT_TRUE(map.isEmpty());
    for (int i = 0; i < 1000; ++i)
        map.put(i + 5000, i);
    EXPECT_EQ(map.size(), 1000);
    EXPECT_TRUE(map.contains(5000));
    EXPECT_FALSE(map.get(0).has_value());
}

TEST(FixedMapTest, AbsentValuesAreStoredApartFromAbsentKeys) {
    FixedMap<QString, std::optional<double>> map;
    map.put(QStringLiteral("x"), std::nullopt);
    ASSERT_TRUE(map.get(QStringLiteral("x")).has_value());
    EXPECT_FALSE(map.get(QStringLiteral("x"))->has_value());
    EXPECT_FALSE(map.get(QStringLiteral("y")).has_value());
}

} // namespace
} // namespace tw

#include "common/collection_utils.h"

namespace tw {
namespace {

TEST(BatchTest, ChunksOfAHundred) {
    const struct {
        int count;
        QList<qsizetype> sizes;
    } cases[] = {{250, {100, 100, 50}}, {200, {100, 100}}, {0, {}}, {1, {1}},
                 {100, {100}},          {101, {100, 1}}};
    for (const auto &c : cases) {
        const QList<int> items = range(0, c.count);
        const auto chunks = batch(items);
        QList<qsizetype> sizes;
        QList<int> joined;
        for (const auto &chunk : chunks) {
            sizes.append(chunk.size());
            joined.append(chunk);
        }
        EXPECT_EQ(sizes, c.sizes) << c.count;
        EXPECT_EQ(joined, items) << c.count;
    }
}

TEST(SeparatedTest, SeparatorBetweenNeighbours) {
    const QList<QString> none;
    EXPECT_TRUE(separated(none, QStringLiteral("s")).toList().isEmpty());
    EXPECT_EQ(separated(QList<QString>{"a"}, QStringLiteral("s")).toList(), QList<QString>{"a"});
    EXPECT_EQ(separated(QList<QString>{"a", "b", "c"}, QStringLiteral("s")).toList(),
              (QList<QString>{"a", "s", "b", "s", "c"}));
}

TEST(SeparatedTest, LazyAndWalksTheSourceAgainEachTime) {
    QList<int> source{1, 2};
    const auto view = separated(source, 0);
    source.append(3); // seen: nothing was computed when the view was made
    EXPECT_EQ(view.toList(), (QList<int>{1, 0, 2, 0, 3}));
    source.removeLast();
    EXPECT_EQ(view.toList(), (QList<int>{1, 0, 2}));
}

TEST(RememberedTest, MakesAgainOnlyWhenTheKeyChanges) {
    Remembered<QString, int> remembered;
    int made = 0;
    const auto make = [&] { return ++made * 10; };
    EXPECT_EQ(remembered.get(QStringLiteral("a"), make), 10);
    EXPECT_EQ(remembered.get(QStringLiteral("a"), make), 10);
    EXPECT_EQ(made, 1);
    // One slot, not a cache: going back to an earlier key makes it again.
    EXPECT_EQ(remembered.get(QStringLiteral("b"), make), 20);
    EXPECT_EQ(remembered.get(QStringLiteral("a"), make), 30);
    EXPECT_EQ(made, 3);
}

TEST(RememberedTest, AKeyEqualToADefaultValueIsStillMadeTheFirstTime) {
    Remembered<int, QString> remembered;
    EXPECT_EQ(remembered.get(0, [] { return QStringLiteral("zero"); }), QStringLiteral("zero"));
}

} // namespace
} // namespace tw
