// The live lists' model applies differences: the view keeps its rows (and so
// its scroll position, focus and selection) across updates, and ends with
// exactly the new list. The feed that keeps it in step with a bounded store
// list shows, take after take, what a full filter of the list shows.

#include "common/fixed_list.h"
#include "tabs/tools/live_list_model.h"
#include "tabs/tools/live_rows_feed.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSet>
#include <QSignalSpy>

namespace tw {
namespace {

struct Item {
    QString id;
    int value = 0;
    friend bool operator==(const Item &, const Item &) = default;
};

class Items : public LiveListModel<Item, QString> {
public:
    Items()
        : LiveListModel([](const Item &item) -> const QString & { return item.id; }) {}
    QVariant data(const QModelIndex &index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        return at(index.row()).id;
    }
};

QList<Item> items(const QString &ids, int value = 0) {
    QList<Item> out;
    for (const QString &id : ids.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        out.append({id, value});
    return out;
}

QString ids(const Items &model) {
    QStringList out;
    for (const Item &item : model.rows())
        out << item.id;
    return out.join(QLatin1Char(' '));
}

TEST(LiveListModelTest, EndsWithTheNewListWithoutAReset) {
    struct Case {
        const char *name;
        QString before;
        QString after;
        int inserts; // insert signals
        int removes;
        int moves;
    };
    const QList<Case> cases = {
        {"newest arrive on top", "c b a", "e d c b a", 1, 0, 0},
        {"oldest drop at the bottom", "e d c b a", "e d c", 0, 1, 0},
        {"arrive and drop at once", "c b a", "e d c b", 1, 1, 0},
        {"a filter hides scattered rows", "f e d c b a", "f d b", 0, 3, 0},
        {"a filter brings them back", "f d b", "f e d c b a", 3, 0, 0},
        {"a row found elsewhere moves", "a b c", "c a b", 0, 0, 1},
        {"all new", "a b", "x y z", 1, 1, 0},
        {"to empty", "a b", "", 0, 1, 0},
        {"repeated ids are told apart", "a b", "a a b", 1, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Items model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::Warning);
        model.apply(items(c.before));
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        model.apply(items(c.after));
        EXPECT_EQ(ids(model), c.after);
        EXPECT_EQ(resets.count(), 0);
        EXPECT_EQ(inserted.count(), c.inserts);
        EXPECT_EQ(removed.count(), c.removes);
        EXPECT_EQ(moved.count(), c.moves);
    }
}

TEST(LiveListModelTest, KeptRowsKeepTheirIndexAndChangedRowsAreSignalled) {
    Items model;
    model.apply(items("c b a"));
    const QPersistentModelIndex b = model.index(1);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    // b's record changes while two newer rows arrive and the oldest drops.
    QList<Item> next = items("e d c b");
    next[3].value = 7;
    model.apply(next);
    ASSERT_TRUE(b.isValid());
    EXPECT_EQ(b.row(), 3);
    EXPECT_EQ(model.at(3).value, 7);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 3);

    // The same list again tells nobody anything.
    changed.clear();
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.apply(next);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(inserted.count(), 0);
}

TEST(LiveListModelTest, RecordsThatMovedOnInPlaceSignalOnlyTheirRuns) {
    Items model;
    QAbstractItemModelTester tester(&model,
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
    model.apply(items("f e d c b a"));
    const QPersistentModelIndex d = model.index(2);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);

    // The counters of e, d and a moved; the rest are as they were.
    QList<Item> next = items("f e d c b a");
    next[1].value = next[2].value = next[5].value = 1;
    model.apply(next);
    EXPECT_EQ(model.rows(), next);
    EXPECT_EQ(d.row(), 2);
    EXPECT_EQ(inserted.count() + removed.count() + moved.count(), 0);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 1);
    EXPECT_EQ(changed[0][1].value<QModelIndex>().row(), 2);
    EXPECT_EQ(changed[1][0].value<QModelIndex>().row(), 5);
    EXPECT_EQ(changed[1][1].value<QModelIndex>().row(), 5);
}

// A model whose rows do not show an item's value.
class IdsOnly : public Items {
public:
    IdsOnly() {
        setLooksSame([](const Item &a, const Item &b) { return a.id == b.id; });
    }
};

TEST(LiveListModelTest, AChangeARowDoesNotShowIsKeptWithoutASignal) {
    IdsOnly model;
    model.apply(items("c b a"));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // In place, and while other rows come, go and move.
    const QList<Item> moved = items("c b a", 1);
    model.apply(moved);
    EXPECT_EQ(model.rows(), moved);
    const QList<Item> reordered = items("d a c", 2);
    model.apply(reordered);
    EXPECT_EQ(model.rows(), reordered);
    EXPECT_EQ(changed.count(), 0);
}

// Whatever came before, the rows end as the new list, each record the new one.
TEST(LiveListModelTest, AnyListInTurnEndsAsAFreshModelWouldShowIt) {
    const QString lists[] = {"a b c", "a b c", "b c", "a b c", "c b a", "a a b",  "a b b",
                             "",      "x",     "x y", "y x",   "x y z", "z y x w"};
    Items model;
    int value = 0;
    for (const QString &list : lists) {
        SCOPED_TRACE(list.toStdString());
        // Every other turn the records move on.
        const QList<Item> next = items(list, ++value / 2);
        model.apply(next);
        Items fresh;
        fresh.apply(next);
        EXPECT_EQ(model.rows(), fresh.rows());
        EXPECT_EQ(model.rows(), next);
    }
}

TEST(LiveListModelTest, NewestOnTopAndOldestOffTheBottomInOneSignalEach) {
    Items model;
    QAbstractItemModelTester tester(&model,
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
    model.apply(items("c b a"));
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

    model.prependNewest(items("f e d"));
    EXPECT_EQ(ids(model), QStringLiteral("f e d c b a"));
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 0);
    EXPECT_EQ(inserted[0][2].toInt(), 2);

    model.removeOldest(2);
    EXPECT_EQ(ids(model), QStringLiteral("f e d c"));
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed[0][1].toInt(), 4);
    EXPECT_EQ(removed[0][2].toInt(), 5);

    // Nothing to add or remove tells nobody; more than all removes all.
    model.prependNewest({});
    model.removeOldest(0);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(removed.count(), 1);
    model.removeOldest(9);
    EXPECT_EQ(ids(model), QString());
    EXPECT_EQ(removed.count(), 2);
}

// ---- the feed ----------------------------------------------------------------

using Feed = LiveRowsFeed<Item, QString>;

// The rows a full filter of the store shows, newest first.
QString filtered(const FixedList<Item> &store, const std::function<bool(const Item &)> &shows) {
    QStringList out;
    const QList<Item> all = store.list();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (shows(*it))
            out << it->id;
    return out.join(QLatin1Char(' '));
}

// The slices still due, as the event loop runs them (zero-time timers).
void runSlices(const Feed &feed) {
    for (int turn = 0; turn < 1000 && feed.pendingCount() > 0; ++turn)
        QCoreApplication::processEvents();
}

TEST(LiveRowsFeedTest, TakeAfterTakeShowsWhatAFullFilterShows) {
    FixedList<Item> store(8);
    Items model;
    QAbstractItemModelTester tester(&model,
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
    int modulo = 3;
    const std::function<bool(const Item &)> shows = [&](const Item &item) {
        return item.value % modulo != 0;
    };
    QSet<QString> measured;
    Feed feed(
        &model, 3, shows,
        [&](const Item &item) {
            if (measured.contains(item.id))
                return false;
            measured.insert(item.id);
            return true;
        },
        [] {});
    feed.rebuild(store.list(), store.added());
    int next = 1;
    // Fewer than a slice, none, past the bound, far past it.
    for (const int arriving : {1, 0, 5, 2, 9, 20, 3, 0, 7}) {
        SCOPED_TRACE(arriving);
        for (int i = 0; i < arriving; ++i, ++next)
            store.add({QString::number(next), next});
        feed.take(store.list(), store.added());
        runSlices(feed);
        EXPECT_EQ(ids(model), filtered(store, shows));
        EXPECT_LE(model.rowCount(), store.size());
        if (arriving == 9) { // the filter changes between two takes
            modulo = 2;
            feed.refilter(store.list());
            EXPECT_EQ(ids(model), filtered(store, shows));
        }
    }
    // Every shown row was measured before it was shown.
    for (const Item &item : model.rows())
        EXPECT_TRUE(measured.contains(item.id));
    store.clear();
    feed.take(store.list(), store.added());
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(LiveRowsFeedTest, MeasuresASliceATurnNewestFirstThenInsertsOnce) {
    FixedList<Item> store(4);
    Items model;
    QStringList measured;
    Feed feed(
        &model, 2, [](const Item &) { return true; },
        [&](const Item &item) {
            if (measured.contains(item.id))
                return false;
            measured << item.id;
            return true;
        },
        [] {});
    feed.rebuild(store.list(), store.added());
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    for (int i = 1; i <= 3; ++i)
        store.add({QString::number(i), i});
    feed.take(store.list(), store.added());
    EXPECT_EQ(measured, QStringList({"3", "2"}));
    EXPECT_EQ(feed.pendingCount(), 3);
    EXPECT_EQ(model.rowCount(), 0);

    // Two more arrive before the next slice; 1 leaves the store unmeasured.
    store.add({QStringLiteral("4"), 4});
    store.add({QStringLiteral("5"), 5});
    feed.take(store.list(), store.added());
    EXPECT_EQ(measured, QStringList({"3", "2", "5", "4"}));
    EXPECT_EQ(ids(model), QStringLiteral("5 4 3 2"));
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(feed.pendingCount(), 0);
}

TEST(LiveRowsFeedTest, TheFilterTakesItsShareOfASlice) {
    FixedList<Item> store(100);
    Items model;
    int filtered = 0;
    Feed feed(
        &model, 1,
        [&](const Item &item) {
            ++filtered;
            return item.value == 1;
        },
        [](const Item &) { return true; }, [] {});
    feed.rebuild(store.list(), store.added());
    for (int i = 1; i <= 40; ++i)
        store.add({QString::number(i), i});
    feed.take(store.list(), store.added());
    // A slice of one row filters at most 16 items; the one row shown is the oldest.
    EXPECT_EQ(filtered, 16);
    runSlices(feed);
    EXPECT_EQ(filtered, 40);
    EXPECT_EQ(ids(model), QStringLiteral("1"));
}

} // namespace
} // namespace tw
