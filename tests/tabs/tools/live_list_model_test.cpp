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

} // namespace
} // namespace tw
