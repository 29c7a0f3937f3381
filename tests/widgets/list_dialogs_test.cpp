// The input, options and add dialogs and the list editor: results, the
// reset button rule, the not-empty check, and edits of the pressed entry.

#include "widgets_test_support.h"

#include "l10n/app_localizations.h"
#include "widgets/add_dialog.h"
#include "widgets/buttons.h"
#include "widgets/card.h"
#include "widgets/icons.h"
#include "widgets/input_dialog.h"
#include "widgets/list_item.h"
#include "widgets/list_page.h"
#include "widgets/options_dialog.h"
#include "widgets/setting_text_card.h"
#include "widgets/switch.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

namespace tw {
namespace {

// Drives the input, options and add dialogs and the list page through real widgets: a test opens a
// dialog over `page`, presses its controls, flushes events and reads what the pending result or
// the page's callback received. Reduced motion holds for the lifetime of the fixture, so a route
// arrives or leaves within a flush, with no clock to step. ListPageFixture builds on this with a
// page whose reported lists are recorded, since the page hands out an edited list and waits to be
// given the new one. The last test calls the list edit functions directly, without a window.
struct DialogsFixture : ::testing::Test {
    DialogsFixture() {
        qputenv("TIDEWELL_REDUCED_MOTION", "1");
        page = new QWidget;
        window.navigator->setInitialPage(page);
        test::flushEvents();
    }
    // The variable belongs to the whole process, so leaving it set would take the real durations
    // away from tests that run later and step a clock.
    ~DialogsFixture() override { qunsetenv("TIDEWELL_REDUCED_MOTION"); }
    // T is the type the result is read as and has to suit the dialog: QString for a single field,
    // KeyValueEntry for a key with a value. The flush after the start lets the dialog be shown and
    // laid out, so a caller can read its sizes, focus and buttons straight away.
    template <class T> test::Pending<std::optional<T>> open(QWidget *dialog) {
        test::Pending<std::optional<T>> pending;
        pending.start(showCommonDialog<T>(page, dialog));
        test::flushEvents();
        return pending;
    }
    test::NavigatorWindow window;
    QWidget *page;
};

TEST_F(DialogsFixture, TheInputDialogClosesWithTheTextAsTypedOrTheResetValue) {
    // The last argument is the reset value. It is what brings the reset button: the second dialog
    // below is made without one and its resetButton() is null.
    auto *dialog = new InputDialog("Port", "8080", std::nullopt, QString("7890"));
    auto pending = open<QString>(dialog);
    // 280 is a floor, not a fixed width: a larger size hint wins.
    EXPECT_EQ(dialog->width(), std::max(280, dialog->sizeHint().width()));
    EXPECT_EQ(dialog->field()->parentWidget()->width(), 300);
    ASSERT_NE(dialog->resetButton(), nullptr);
    EXPECT_EQ(dialog->resetButton()->text(), appLocalizations().reset());
    dialog->field()->setText("7890"); // typing does not take the button away
    EXPECT_TRUE(dialog->resetButton()->isVisible());
    // The field now differs from both the start value 8080 and the reset value 7890, so the result
    // shows which of the three the button closes with.
    dialog->field()->setText("9090");
    dialog->resetButton()->click(); // the field is not what it closes with
    test::flushEvents();
    ASSERT_TRUE(pending.done);
    EXPECT_EQ(*pending.value, QString("7890"));

    auto *plain = new InputDialog("Name", "");
    auto empty = open<QString>(plain);
    EXPECT_EQ(plain->resetButton(), nullptr);
    plain->submitButton()->click();
    test::flushEvents();
    // An empty text is still a result. The value here is itself an optional, and one holding
    // nothing would not equal QString(), so this also tells a submitted empty field from a
    // dismissed dialog.
    EXPECT_EQ(*empty.value, QString());
}

TEST_F(DialogsFixture, TheOptionsDialogClosesWithTheTappedOption) {
    test::Pending<std::optional<QString>> pending;
    const QList<QString> options{"en", "fa", "ja"};
    // The current value "fa" is at index 1, which is why the second row is expected to carry the
    // selected mark. The lambda gives the text shown for an option.
    pending.start(showOptionsDialog<QString>(page, "Language", options, "fa",
                                             [](const QString &v) { return v; }));
    test::flushEvents();
    // showOptionsDialog builds the dialog itself, so the test has to fetch it from the modal route
    // on top of the navigator.
    auto *route = qobject_cast<ModalRoute *>(window.navigator->topRoute());
    auto *dialog = qobject_cast<OptionsDialog *>(route->content());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QScrollArea *>()->width(), 250);
    EXPECT_TRUE(dialog->rows()[1]->radioMark()->isSelected());
    EXPECT_EQ(dialog->rows()[0]->tile()->insets(), rowInsets::radioOption);
    EXPECT_EQ(dialog->rows()[0]->tile()->horizontalTitleGap(), 8);
    // One press on a row both chooses and closes; there is no separate confirming step.
    dialog->rows()[2]->tile()->click();
    test::flushEvents();
    ASSERT_TRUE(pending.done);
    EXPECT_EQ(*pending.value, QString("ja"));
}

// The keyboard starts on the value the row holds, not on the first option;
// Up and Down go on from there.
TEST_F(DialogsFixture, TheOptionsDialogStartsOnTheCurrentValue) {
    const QList<QString> options{"debug", "info", "warning", "error"};
    // First, middle and last index: the first is the one from which Up has to wrap round.
    for (const qsizetype current : {qsizetype(0), qsizetype(2), qsizetype(3)}) {
        test::Pending<std::optional<QString>> pending;
        pending.start(showOptionsDialog<QString>(page, "Log level", options, options[current],
                                                 [](const QString &v) { return v; }));
        test::flushEvents();
        auto *route = qobject_cast<ModalRoute *>(window.navigator->topRoute());
        ASSERT_NE(route, nullptr);
        auto *dialog = qobject_cast<OptionsDialog *>(route->content());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(QApplication::focusWidget(), dialog->rows()[current]->tile()) << current;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        // Adding the size before taking the remainder keeps the index from going negative. With
        // four options, 0 gives 3 % 4 = 3 (wrapped to "error"), 2 gives 5 % 4 = 1 and 3 gives 6 %
        // 4 = 2.
        const qsizetype above = (current + options.size() - 1) % options.size();
        EXPECT_EQ(QApplication::focusWidget(), dialog->rows()[above]->tile()) << current;
        // Up has moved the focus without closing the dialog; Return takes the focused row. It also
        // clears the navigator for the next round, which looks at the top route again.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        test::flushEvents();
        ASSERT_TRUE(pending.done);
        EXPECT_EQ(*pending.value, options[above]);
    }
    // No current value among the options: the first.
    test::Pending<std::optional<QString>> pending;
    pending.start(showOptionsDialog<QString>(page, "Log level", options, "trace",
                                             [](const QString &v) { return v; }));
    test::flushEvents();
    auto *dialog = qobject_cast<OptionsDialog *>(
        qobject_cast<ModalRoute *>(window.navigator->topRoute())->content());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), dialog->rows()[0]->tile());
}

TEST_F(DialogsFixture, TheAddDialogRefusesEmptyFieldsAndPassesBlanks) {
    // With a key field the dialog closes with a KeyValueEntry; without one, as further down, it
    // closes with the bare value text.
    auto *dialog = new AddDialog("Hosts", Field{"Key", "", {}}, Field{"Value", "", {}});
    auto pending = open<KeyValueEntry>(dialog);
    EXPECT_EQ(dialog->confirmButton()->text(), appLocalizations().confirm());
    // Both fields are empty, and a single press has to mark both of them, not stop at the first,
    // while the dialog stays open with its result pending.
    dialog->confirmButton()->click();
    test::flushEvents();
    EXPECT_FALSE(pending.done);
    EXPECT_EQ(dialog->keyField()->error(), appLocalizations().notEmpty());
    EXPECT_EQ(dialog->valueField()->error(), appLocalizations().notEmpty());
    // The literal pins the wording itself; the comparisons above would still hold if the localized
    // text changed.
    EXPECT_EQ(dialog->keyField()->error(), QString("Cannot be empty"));
    // Three spaces count as content: the check is for an empty text, and the entry keeps the
    // blanks untrimmed.
    dialog->keyField()->editor()->setPlainText("   ");
    dialog->valueField()->editor()->setPlainText("1.2.3.4");
    dialog->confirmButton()->click();
    test::flushEvents();
    ASSERT_TRUE(pending.done);
    EXPECT_EQ(*pending.value, KeyValueEntry("   ", "1.2.3.4"));

    // The value starts filled in, so confirming without typing passes the check and returns it as
    // it is.
    auto *single = new AddDialog("Domains", std::nullopt, Field{"Value", "a.com", {}});
    auto text = open<QString>(single);
    EXPECT_EQ(single->keyField(), nullptr);
    single->confirmButton()->click();
    test::flushEvents();
    EXPECT_EQ(*text.value, QString("a.com"));
}

TEST_F(DialogsFixture, TheErrorLinesShowInFullAndTheDialogGrowsAboutItsCentre) {
    for (bool withKey : {true, false}) {
        auto *dialog = withKey
                           ? new AddDialog("Hosts", Field{"Key", "", {}}, Field{"Value", "", {}})
                           : new AddDialog("Domains", std::nullopt, Field{"Value", "", {}});
        // The result type is of no account here, even with a key field: the dialog is closed by
        // pop() and its value is not read.
        auto pending = open<QString>(dialog);
        // Taken before the press, because the error lines change the geometry that the checks
        // below compare with.
        const QRect before = dialog->geometry();
        dialog->confirmButton()->click();
        test::flushEvents();
        EXPECT_GT(dialog->height(), before.height()) << withKey;
        // Growth by an odd number of pixels cannot be shared equally between top and bottom, hence
        // the tolerance of one.
        EXPECT_NEAR(dialog->geometry().center().y(), before.center().y(), 1) << withKey;
        // keyField() is null for the dialog without a key, so the loop has to skip it.
        for (FormTextField *field : {dialog->keyField(), dialog->valueField()}) {
            if (!field)
                continue;
            // The error line is found by its text among the field's labels; if none carries it,
            // the pointer stays null and the assertion stops the test before it is used.
            QLabel *error = nullptr;
            for (QLabel *label : field->findChildren<QLabel *>())
                if (label->text() == appLocalizations().notEmpty())
                    error = label;
            ASSERT_NE(error, nullptr) << withKey;
            EXPECT_TRUE(error->isVisible()) << withKey;
            EXPECT_GT(error->height(), 0) << withKey;
            // Not clipped: inside its field, the field at its full height,
            // and the field inside the dialog.
            EXPECT_TRUE(field->rect().contains(error->geometry())) << withKey;
            EXPECT_GE(field->height(), field->sizeHint().height()) << withKey;
            // The field's own position is relative to its parent, which need not be the dialog, so
            // the rectangle is mapped into dialog coordinates before the comparison.
            const QRect inDialog(field->mapTo(dialog, QPoint(0, 0)), field->size());
            EXPECT_TRUE(dialog->rect().contains(inDialog)) << withKey;
        }
        // Closes the dialog so that the next round measures its own one over the bare page.
        window.navigator->pop();
        test::flushEvents();
    }
}

// Adds list pages to the dialog fixture. A page is placed as a child of `page` instead of being
// pushed, so a modal route on top of the navigator means that the page has opened its dialog.
struct ListPageFixture : DialogsFixture {
    // The callback keeps a reference to `reported`, which therefore has to outlive the edits made
    // on the page. Each report appends one complete list, so the size of `reported` counts the
    // reports and its entries show what the caller would store.
    template <class T> ListPage<T> *makePage(const QList<T> &items, QList<QList<T>> &reported) {
        typename ListPage<T>::Options options;
        options.title = "Entries";
        options.items = items;
        options.onChange = [&reported](const QList<T> &next) { reported << next; };
        auto *listPage = new ListPage<T>(options, page);
        listPage->resize(window.navigator->size());
        listPage->show();
        test::flushEvents();
        return listPage;
    }
    // Null unless the top route is a modal one that holds an AddDialog, so tests use it both to
    // reach the dialog and to assert that it is open.
    AddDialog *addDialog() const {
        auto *route = qobject_cast<ModalRoute *>(window.navigator->topRoute());
        return route ? qobject_cast<AddDialog *>(route->content()) : nullptr;
    }
};

TEST_F(ListPageFixture, AnEmptyPageShowsNoDataAndTheAddButtonInTheCorner) {
    QList<QList<QString>> reported;
    auto *listPage = makePage<QString>({}, reported);
    EXPECT_TRUE(listPage->nullStatus()->isVisible());
    EXPECT_EQ(listPage->nullStatus()->label()->text(), "No data");
    const QRect label = listPage->nullStatus()->label()->geometry();
    EXPECT_NEAR(listPage->nullStatus()->mapTo(listPage, label.center()).x(), listPage->width() / 2,
                2);
    const QRect add = listPage->addButton()->geometry();
    // The point at (width, height) of the button is its bottom right corner in its own
    // coordinates. Mapped into the page, it leaves the margin as a plain difference: on a page 600
    // wide, a corner at x 584 gives 16.
    const QPoint corner = listPage->addButton()->mapTo(listPage, QPoint(add.width(), add.height()));
    EXPECT_EQ(listPage->width() - corner.x(), 16);
    EXPECT_EQ(listPage->height() - corner.y(), 16);
}

TEST_F(ListPageFixture, AddingAppendsEvenACopyAndACancelReportsNothing) {
    QList<QList<QString>> reported;
    auto *listPage = makePage<QString>({"a.com", "b.com"}, reported);
    ASSERT_EQ(listPage->cards().size(), 2);
    listPage->addButton()->click();
    test::flushEvents();
    ASSERT_NE(addDialog(), nullptr);
    // Escape goes to whatever holds the focus in the dialog, so this also relies on the dialog
    // having taken the keyboard when it opened.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    test::flushEvents();
    EXPECT_TRUE(reported.isEmpty());
    listPage->addButton()->click();
    test::flushEvents();
    addDialog()->valueField()->editor()->setPlainText("a.com");
    addDialog()->confirmButton()->click();
    test::flushEvents();
    ASSERT_EQ(reported.size(), 1);
    // An entry equal to an existing one is neither merged nor refused; it goes to the end.
    EXPECT_EQ(reported[0], (QList<QString>{"a.com", "b.com", "a.com"}));
    // Until the caller gives it the new list, the page shows the old one.
    EXPECT_EQ(listPage->cards().size(), 2);
}

TEST_F(ListPageFixture, EditingAndDeletingConcernThePressedEntryAmongEqualOnes) {
    QList<QList<QString>> reported;
    auto *listPage = makePage<QString>({"x", "x", "y"}, reported);
    listPage->cards()[1]->click(); // the second of two equal texts
    test::flushEvents();
    ASSERT_NE(addDialog(), nullptr);
    EXPECT_EQ(addDialog()->valueField()->text(), "x");
    EXPECT_EQ(addDialog()->keyField(), nullptr);
    addDialog()->valueField()->editor()->setPlainText("z");
    addDialog()->confirmButton()->click();
    test::flushEvents();
    ASSERT_EQ(reported.size(), 1);
    // Entries are told apart by position. A search for the text "x" would have found index 0 and
    // given {"z", "x", "y"}.
    EXPECT_EQ(reported[0], (QList<QString>{"x", "z", "y"}));

    QList<QList<KeyValueEntry>> entries;
    // Two entries share the key "k", so removing by key would take the wrong one or both.
    auto *map = makePage<KeyValueEntry>({{"k", "1"}, {"k", "2"}, {"m", "3"}}, entries);
    auto *remove = map->cards()[1]->findChild<IconButton *>();
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->accessibleName(), appLocalizations().delete_());
    // Deleting asks nothing and reports at once, which is why no events are flushed before the
    // check.
    remove->click();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0], (QList<KeyValueEntry>{{"k", "1"}, {"m", "3"}}));
}

TEST_F(ListPageFixture, AnEditKeepsToTheListShownWhenTheDialogOpened) {
    QList<QList<KeyValueEntry>> reported;
    auto *map = makePage<KeyValueEntry>({{"a", "1"}, {"b", "2"}}, reported);
    EXPECT_EQ(map->cards()[0]->accessibleName(), "a");
    map->cards()[1]->click();
    test::flushEvents();
    ASSERT_NE(addDialog(), nullptr);
    EXPECT_EQ(addDialog()->keyField()->text(), "b");
    EXPECT_EQ(addDialog()->valueField()->text(), "2");
    // The page now holds one entry, so index 1 of the open edit no longer exists in it. The edit
    // is applied to the two entries present when the dialog opened, and the report therefore has
    // no trace of "c".
    map->setItems({{"c", "3"}}); // the caller's list changed meanwhile
    addDialog()->valueField()->editor()->setPlainText("20");
    addDialog()->confirmButton()->click();
    test::flushEvents();
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported[0], (QList<KeyValueEntry>{{"a", "1"}, {"b", "20"}}));
}

TEST(ListEditsTest, AnIndexOutsideTheListChangesNothing) {
    const QList<QString> items{"a", "b"};
    // Index 5 is past the end of two entries and -1 lies before the start; both give back an equal
    // list. The last line shows that a valid index does remove.
    EXPECT_EQ(listWithReplaced(items, 5, QString("c")), items);
    EXPECT_EQ(listWithRemoved(items, -1), items);
    EXPECT_EQ(listWithRemoved(items, 0), QList<QString>{"b"});
}

} // namespace
} // namespace tw
