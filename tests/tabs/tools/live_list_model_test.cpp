// The live lists' model applies differences: the view keeps its rows (and so
// its scroll position, focus and selection) across updates, and ends with
// exactly the new list.

#include "tabs/tools/live_list_model.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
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
        : LiveListModel([](const Item &item) { return item.id; }) {}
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

} // namespace
} // namespace tw
