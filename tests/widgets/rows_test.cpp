// Settings rows: each delegate kind, sections and headers, the keyboard and
// right-to-left rows.

#include "widgets_test_support.h"

#include "base/process_wide.h"
#include "l10n/app_localizations.h"
#include "widgets/base_navigator.h"
#include "widgets/icons.h"
#include "widgets/index_widget_list.h"
#include "widgets/input_dialog.h"
#include "widgets/list_item.h"
#include "widgets/list_section.h"
#include "widgets/modal_route.h"
#include "widgets/open_container.h"
#include "widgets/options_dialog.h"
#include "widgets/scaffold.h"
#include "widgets/switch.h"
#include "widgets/theme.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringListModel>
#include <QTest>
#include <QVBoxLayout>

namespace tw {
namespace {

// Checks settings rows from the parts upwards: sections and headers built by free functions,
// single rows driven by tap, key, accessibility action and change of delegate, then rows that open
// a dialog or a page. Rows that stay in place are shown on their own, while those that open
// something go through DialogRowFixture::add() into a page inside a navigator window, where top()
// and dialog() find what was pushed. Callbacks mostly append to a local list that is compared as a
// whole or by size, so a report too many fails like a missing one. Between opening or closing a
// route and looking at the navigator, test::flushEvents() must run.
ListItemOptions titled(const QString &title, QWidget *subtitle = nullptr) {
    ListItemOptions options;
    options.title = listText(title);
    options.subtitle = subtitle;
    return options;
}

// The size of the result follows from the input: n items give n - 1 dividers, plus one header if
// there is a title and at least one item. One titled item gives 2 widgets, three untitled ones
// give 3 + 2 = 5, and a title without items gives an empty list.
TEST(ListSectionTest, HeaderOnlyForTitledNonEmptySectionsAndDividersBetween) {
    EXPECT_TRUE(generateSection({}, QStringLiteral("General")).isEmpty());

    QWidget one;
    const QList<QWidget *> single = generateSection({&one}, QStringLiteral("General"));
    ASSERT_EQ(single.size(), 2);
    auto *header = qobject_cast<ListHeader *>(single[0]);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->titleLabel()->text(), "General");
    EXPECT_EQ(single[1], &one);
    // The items are on the stack, so the test deletes just what generateSection() made: the header
    // here, the dividers further down.
    delete header;

    QWidget a, b, c;
    const QList<QWidget *> three = generateSection({&a, &b, &c});
    ASSERT_EQ(three.size(), 5);
    // Items take the even places and dividers the odd ones, in the order the items were passed.
    EXPECT_EQ(three[0], &a);
    EXPECT_EQ(three[2], &b);
    EXPECT_EQ(three[4], &c);
    EXPECT_NE(qobject_cast<ListDivider *>(three[1]), nullptr);
    EXPECT_NE(three[1], three[3]); // a divider of its own per gap
    delete three[1];
    delete three[3];
}

TEST(ListSectionTest, TheListViewHoldsTheItemsThemselvesWithRoomBelow) {
    // The labels end up below view->widget(), and a QWidget deletes its children, so they must
    // come from the heap, unlike the items of the section test.
    auto *a = new QLabel("a");
    auto *b = new QLabel("b");
    std::unique_ptr<ScrollingList> view(generateListView({a, b}));
    EXPECT_EQ(view->items(), (QList<QWidget *>{a, b}));
    EXPECT_TRUE(view->widget()->isAncestorOf(a));
    // QMargins takes left, top, right, bottom: the 16 is room under the last row only.
    EXPECT_EQ(view->widget()->layout()->contentsMargins(), QMargins(0, 0, 0, 16));
}

TEST(ListHeaderTest, TitleAloneInThePrimaryColourWithItsInsets) {
    ListHeader header(QStringLiteral("Network"));
    header.resize(300, header.sizeHint().height());
    header.show();
    test::flushEvents();
    EXPECT_EQ(header.layout()->contentsMargins(), QMargins(16, 12, 16, 12));
    // The title starts exactly at the left inset, so nothing else pushes it in.
    EXPECT_EQ(header.titleLabel()->x(), 16);
    EXPECT_EQ(header.titleLabel()->palette().color(QPalette::WindowText),
              theme().colorScheme().primary);
    EXPECT_EQ(header.titleLabel()->font().pixelSize(),
              theme().textTheme().labelLarge.font.pixelSize());
}

TEST(ListItemTest, PlainRowsRunOnTapAndRowsWithoutOneTakeNoPressOrFocus) {
    int taps = 0;
    ListItemOptions options = titled("About");
    options.onTap = [&taps] { ++taps; };
    ListItem row(options);
    row.resize(300, 56);
    row.show();
    test::flushEvents();
    // Input goes to tile(), the widget inside the row that takes presses and keys, not to the
    // ListItem around it.
    QTest::mouseClick(row.tile(), Qt::LeftButton, {}, QPoint(100, 20));
    EXPECT_EQ(taps, 1);
    row.tile()->setFocus();
    QTest::keyClick(row.tile(), Qt::Key_Space);
    QTest::keyClick(row.tile(), Qt::Key_Return);
    // One tap from the mouse, then one each from Space and Return: 1 + 1 + 1 = 3.
    EXPECT_EQ(taps, 3);
    EXPECT_EQ(row.tile()->accessibleName(), "About");

    ListItem still(titled("Still"));
    // With no onTap the tile has to stay out of the Tab order; a stop there would offer the
    // keyboard user nothing to do.
    EXPECT_EQ(still.tile()->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(still.tile()->isTappable());
}

TEST(ListItemTest, InsetsGapsAndHeightsFollowTheRowsOptions) {
    // The second argument is the subtitle, which makes this a row of two lines.
    ListItemOptions options = titled("Mode", listText("rule"));
    options.leading = new IconView("settings", 24);
    options.insets = rowInsets::switchRow;
    options.horizontalTitleGap = 8;
    ListItem row(options);
    // No layout surrounds the row, so the test gives it the height it asks for at this width.
    row.resize(400, row.heightForWidth(400));
    row.show();
    test::flushEvents();
    EXPECT_EQ(row.height(), 72); // two lines
    // The row places the very widgets passed in, so their geometry can be read through the options
    // after the row is built.
    EXPECT_EQ(options.leading->x(), 16);
    // QRect::right() is the last pixel inside, hence the extra - 1. With a leading widget 24 wide
    // at x 16, right() is 39 and the title has to start at 48: 48 - 39 - 1 = 8.
    EXPECT_EQ(options.title->x() - options.leading->geometry().right() - 1, 8);
    ListItem oneLine(titled("Mode"));
    EXPECT_EQ(oneLine.heightForWidth(400), 56);
}

TEST(ListItemTest, ASwitchRowReportsTheNegationAndKeepsItsLookUntilUpdated) {
    // Declared before the row because the delegate's callback holds a reference to it; locals are
    // destroyed in reverse order, so the list outlives the row.
    QList<bool> reported;
    ListItem row(titled("Allow LAN"), SwitchDelegate{true, [&](bool on) { reported << on; }});
    row.resize(300, 56);
    row.show();
    test::flushEvents();
    ASSERT_NE(row.switchControl(), nullptr);
    EXPECT_EQ(row.tile()->trailing(), row.switchControl());
    // A tap on the title.
    QTest::mouseClick(row.tile(), Qt::LeftButton, {}, QPoint(40, 28));
    EXPECT_EQ(reported, QList<bool>{false});
    // The tap only asks for a change. The row goes on showing the delegate's value, true, until
    // setDelegate() brings another.
    EXPECT_TRUE(row.switchControl()->value());
    EXPECT_TRUE(row.tile()->isChecked());
    // A press on the switch itself, and Space on the row: the same report.
    row.switchControl()->click();
    row.tile()->setFocus();
    QTest::keyClick(row.tile(), Qt::Key_Space);
    // Three false values prove that the row keeps no state of its own: had the first tap flipped
    // it, the second would have reported true.
    EXPECT_EQ(reported, (QList<bool>{false, false, false}));
    // The screen gives the new value.
    row.setDelegate(SwitchDelegate{false, [&](bool on) { reported << on; }});
    EXPECT_FALSE(row.switchControl()->value());
    EXPECT_FALSE(row.tile()->isChecked());
    row.tap();
    EXPECT_EQ(reported.last(), true);
}

// A screen reader that reaches a row's switch or radio mark itself hears
// what it switches: the mark is named by the row.
TEST(ListItemTest, SwitchesAndRadioMarksAreNamedByTheirRow) {
    ListItem switchRow(titled("Allow LAN"), SwitchDelegate{true, [](bool) {}});
    ASSERT_NE(switchRow.switchControl(), nullptr);
    EXPECT_EQ(switchRow.switchControl()->accessibleName(), QStringLiteral("Allow LAN"));
    ListItem radioRow(titled("Global"), RadioDelegate<int>{2, 2, [](const int &) {}});
    ASSERT_NE(radioRow.radioMark(), nullptr);
    EXPECT_EQ(radioRow.radioMark()->accessibleName(), QStringLiteral("Global"));
}

// A screen reader's Toggle on a switch row, or on its switch, asks for the
// change as a tap does (Qt's own Toggle only flipped the check mark and left
// the setting as it was); the mark follows once the screen gives the value.
TEST(ListItemTest, AScreenReadersToggleChangesTheSettingAsATapDoes) {
    theme().install();
    QList<bool> reported;
    ListItem row(titled("Allow LAN"), SwitchDelegate{false, [&](bool on) { reported << on; }});
    row.resize(300, 56);
    row.show();
    test::flushEvents();
    // The tile and the switch are separate accessible nodes, and a reader may land on either, so
    // both have to pass.
    for (QWidget *target : QList<QWidget *>{row.tile(), row.switchControl()}) {
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(target);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->role(), QAccessible::CheckBox);
        EXPECT_TRUE(node->state().checkable);
        // This holds on the second pass too, since the first toggle only reported and left the
        // value at false. That is also why the list below reads true twice.
        EXPECT_FALSE(node->state().checked);
        ASSERT_NE(node->actionInterface(), nullptr);
        node->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        test::flushEvents();
    }
    EXPECT_EQ(reported, (QList<bool>{true, true}));
    row.setDelegate(SwitchDelegate{true, [&](bool on) { reported << on; }});
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(row.tile())->state().checked);
}

// A radio row and its mark are read as radio buttons (one choice of several),
// not as check boxes, and a reader's action picks the row's value; the same
// row turned into a switch row is a check box again.
TEST(ListItemTest, RadioRowsAreReadAsRadioButtonsAndTheirActionPicksTheValue) {
    theme().install();
    QList<int> reported;
    ListItem row(titled("Global"), RadioDelegate<int>{2, 1, [&](const int &v) { reported << v; }});
    row.resize(300, 56);
    row.show();
    test::flushEvents();
    for (QWidget *target : QList<QWidget *>{row.tile(), row.radioMark()}) {
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(target);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->role(), QAccessible::RadioButton);
        EXPECT_FALSE(node->state().checked);
        ASSERT_NE(node->actionInterface(), nullptr);
        // Takes the first action the node offers, whatever its name, so the list of names must not
        // be empty.
        node->actionInterface()->doAction(node->actionInterface()->actionNames().constFirst());
        test::flushEvents();
    }
    // The row's own value is 2 and the current choice 1: both nodes report the 2, and the choice
    // stays at 1 between the passes.
    EXPECT_EQ(reported, (QList<int>{2, 2}));
    row.setDelegate(SwitchDelegate{false, [](bool) {}});
    EXPECT_EQ(QAccessible::queryAccessibleInterface(row.tile())->role(), QAccessible::CheckBox);
}

// The rows of a list with index widgets are in the accessible tree, each
// named by its spoken text, with the widget it holds under it.
TEST(IndexWidgetListTest, RowsAndTheirIndexWidgetsAreInTheTree) {
    QStringListModel model({QStringLiteral("first"), QStringLiteral("second")});
    IndexWidgetList list;
    list.setModel(&model);
    auto *button = new QPushButton(QStringLiteral("Pay"));
    // Only the second row gets a widget, so the first one covers the case without children.
    list.setIndexWidget(model.index(1), button);
    list.resize(200, 200);
    list.show();
    test::flushEvents();
    QAccessibleInterface *root = QAccessible::queryAccessibleInterface(&list);
    ASSERT_TRUE(root);
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(0)->text(QAccessible::Name), QStringLiteral("first"));
    EXPECT_EQ(root->child(0)->childCount(), 0);
    QAccessibleInterface *second = root->child(1);
    EXPECT_EQ(second->role(), QAccessible::ListItem);
    EXPECT_EQ(second->parent(), root);
    // parent() and indexOfChild() have to agree with child(), because a reader walks the tree both
    // up and down.
    EXPECT_EQ(root->indexOfChild(second), 1);
    ASSERT_EQ(second->childCount(), 1);
    EXPECT_EQ(second->child(0)->object(), button);
    EXPECT_EQ(second->child(0)->text(QAccessible::Name), QStringLiteral("Pay"));
}

TEST(ListItemTest, ARadioRowReportsItsOwnValueEvenWhenSelected) {
    QList<int> reported;
    // The first number is the row's own value, the second the current choice; the mark is selected
    // when they are equal. Here 2 equals 2, while the later {2, 1} leaves it unselected.
    ListItem row(titled("Global"), RadioDelegate<int>{2, 2, [&](const int &v) { reported << v; }});
    ASSERT_NE(row.radioMark(), nullptr);
    EXPECT_TRUE(row.radioMark()->isSelected());
    EXPECT_EQ(row.radioMark()->parentWidget()->size(), QSize(32, 32));
    row.tap();
    row.radioMark()->click();
    // Picking the selected row again is reported as well, once for the tap and once for the mark;
    // the row does not filter out an unchanged choice.
    EXPECT_EQ(reported, (QList<int>{2, 2}));
    row.setDelegate(RadioDelegate<int>{2, 1, [&](const int &v) { reported << v; }});
    EXPECT_FALSE(row.radioMark()->isSelected());
    // Back to a plain row: the radio mark goes, the row's own leading returns.
    auto *icon = new IconView("info", 24);
    // Set while the radio delegate is still in place: the row has to remember the icon and show it
    // once the plain delegate frees the leading place.
    row.setLeading(icon);
    row.setDelegate(Delegate{});
    EXPECT_EQ(row.radioMark(), nullptr);
    EXPECT_EQ(row.tile()->leading(), icon);
}

// Puts rows on a page in a navigator window, so that a tap has somewhere to push its route.
// Reduced motion is set before the page goes in, and most tests here then see routes come and go
// after a flushEvents() without driving a clock.
struct DialogRowFixture : ::testing::Test {
    DialogRowFixture() {
        qputenv("TIDEWELL_REDUCED_MOTION", "1");
        page = new QWidget;
        auto *column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        window.navigator->setInitialPage(page);
        test::flushEvents();
    }
    // The environment belongs to the whole process, so the variable has to go again or later tests
    // would run with reduced motion too.
    ~DialogRowFixture() override { qunsetenv("TIDEWELL_REDUCED_MOTION"); }
    // The layout makes the page the row's parent, so callers pass a row from new and do not delete
    // it. The row is returned to let creation and insertion stand in one expression.
    ListItem *add(ListItem *row) {
        page->layout()->addWidget(row);
        test::flushEvents();
        return row;
    }
    ModalRoute *top() const { return qobject_cast<ModalRoute *>(window.navigator->topRoute()); }
    // Null both when the top route is not a ModalRoute and when its content is of another type, so
    // assert the result before using it.
    template <class D> D *dialog() const {
        return top() ? qobject_cast<D *>(top()->content()) : nullptr;
    }

    test::NavigatorWindow window;
    QWidget *page;
};

TEST_F(DialogRowFixture, AnInputRowCallsOnChangedOnceWithTheTextOrNone) {
    // The size of the list counts the calls, and an empty optional inside it stands for a dialog
    // left without an answer.
    QList<std::optional<QString>> reported;
    auto *row = add(new ListItem(
        titled("Port"), InputDelegate{"Port", "7890", "port", "7890",
                                      [&](const std::optional<QString> &v) { reported << v; }}));
    row->tap();
    test::flushEvents();
    auto *input = dialog<InputDialog>();
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->field()->text(), "7890");
    EXPECT_EQ(input->resetButton(), nullptr); // the value is the reset value
    // The blanks around the number show that the row hands the text on as typed, without trimming.
    input->field()->setText(" 8080 ");
    QTest::keyClick(input->field(), Qt::Key_Return);
    test::flushEvents();
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported[0], QString(" 8080 "));

    row->tap();
    test::flushEvents();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    test::flushEvents();
    ASSERT_EQ(reported.size(), 2);
    // Leaving with Esc is still a call, with no value, so a handler must tell it apart from an
    // entered text.
    EXPECT_EQ(reported[1], std::nullopt);
}

TEST_F(DialogRowFixture, AnOptionsRowAsksAndReportsTheOptionOrNone) {
    QList<std::optional<QString>> reported;
    const QList<QString> levels{"debug", "info", "error"};
    auto *row = add(new ListItem(
        titled("Log level"),
        OptionsDelegate<QString>{"Log level", levels, "info",
                                 [](const QString &v) { return v.toUpper(); },
                                 [&](const std::optional<QString> &v) { reported << v; }}));
    row->tap();
    test::flushEvents();
    auto *options = dialog<OptionsDialog>();
    ASSERT_NE(options, nullptr);
    ASSERT_EQ(options->rows().size(), 3);
    // The formatter only affects what is shown: the row reads "DEBUG", yet the callback further
    // down gets "info", not "INFO".
    EXPECT_EQ(options->rows()[0]->tile()->accessibleName(), "DEBUG");
    EXPECT_TRUE(options->rows()[1]->radioMark()->isSelected());
    // Down moves to the next row, Enter picks it.
    options->rows()[0]->tile()->setFocus();
    QTest::keyClick(options->rows()[0]->tile(), Qt::Key_Down);
    EXPECT_TRUE(options->rows()[1]->tile()->hasFocus());
    // Focus goes from row 1 to row 2 and back to row 1. Return is then sent to whatever has the
    // focus, so the reported "info" also proves that Up worked.
    QTest::keyClick(options->rows()[1]->tile(), Qt::Key_Down);
    QTest::keyClick(options->rows()[2]->tile(), Qt::Key_Up);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    test::flushEvents();
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported[0], QString("info")); // the current one again

    row->tap();
    test::flushEvents();
    // A point near the corner lies outside the dialog, so the press lands on the barrier and
    // closes it without a choice.
    QTest::mouseClick(top()->host(), Qt::LeftButton, {}, QPoint(3, 3)); // the barrier
    test::flushEvents();
    EXPECT_EQ(reported, (QList<std::optional<QString>>{QString("info"), std::nullopt}));
}

TEST_F(DialogRowFixture, AnOpenRowGrowsIntoAPageInMobileViewElseOpensAnExtendPage) {
    int built = 0;
    auto *row = add(new ListItem(titled("Hosts"), OpenDelegate{[&built] {
                                                                   ++built;
                                                                   return new QLabel("hosts");
                                                               },
                                                               "Hosts", 360}));
    ASSERT_NE(row->openContainer(), nullptr);

    const ProcessWideInstance<ViewModeSource> modes([] { return ViewMode::mobile; });
    row->tap();
    test::flushEvents();
    ASSERT_NE(qobject_cast<OpenContainerRoute *>(window.navigator->topRoute()), nullptr);
    auto *frame = window.navigator->topRoute()->host()->findChild<CommonScaffold *>();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->title(), "Hosts");
    // The back button closes it through the container.
    auto *back = qobject_cast<QAbstractButton *>(frame->leadingControl());
    ASSERT_NE(back, nullptr);
    back->click();
    test::flushEvents();
    // The one route left is the initial page.
    EXPECT_EQ(window.navigator->routes().size(), 1);

    // The mode changes under a row that already exists, and the next tap has to follow it: the row
    // looks the mode up when tapped, not when built.
    modes->follow([] { return ViewMode::desktop; });
    row->tap();
    test::flushEvents();
    EXPECT_EQ(qobject_cast<OpenContainerRoute *>(window.navigator->topRoute()), nullptr);
    ASSERT_NE(top(), nullptr); // the extend page's side sheet
    // The 360 is the last field of the row's OpenDelegate, used as the width of the sheet.
    EXPECT_EQ(top()->content()->width(), 360);
    EXPECT_EQ(built, 2); // built anew at each opening
}

// The settings lists' path: a row that grew into its page gets the keyboard
// back when Esc closes the page, not the control after it; with motion and
// under reduced motion (where the page is gone before the row's place is
// measured again).
TEST_F(DialogRowFixture, EscOnAPageARowGrewIntoGivesTheFocusBackToThatRow) {
    const ProcessWideInstance<ViewModeSource> mobile([] { return ViewMode::mobile; });
    auto *above = add(new ListItem(titled("General"), Delegate{}));
    // The rows above and below need an onTap to be focusable at all. Without it their tiles would
    // refuse the focus, and the check that it did not slip to the next row would prove nothing.
    above->setOnTap([] {});
    auto *row = add(new ListItem(titled("Hosts"),
                                 OpenDelegate{[] { return new QLabel("hosts"); }, "Hosts", 360}));
    auto *below = add(new ListItem(titled("Network"), Delegate{}));
    below->setOnTap([] {});
    // QApplication::focusWidget() is only set while a window of the application is active.
    window.window->activateWindow();
    test::flushEvents();
    for (const bool reduced : {true, false}) {
        SCOPED_TRACE(reduced ? "reduced motion" : "with motion");
        if (reduced)
            qputenv("TIDEWELL_REDUCED_MOTION", "1");
        else
            qunsetenv("TIDEWELL_REDUCED_MOTION");
        // A new clock for each pass, made after the variable is set; animations move only as far
        // as advance() takes them.
        ManualAnimationClock clock;
        row->tile()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(row->tile(), Qt::Key_Return);
        clock.advance(350);
        test::flushEvents();
        ASSERT_NE(qobject_cast<OpenContainerRoute *>(window.navigator->topRoute()), nullptr);
        QWidget *focus = QApplication::focusWidget();
        // Esc has to go to the widget focused in the opened page, since sending it to the row
        // would bypass the path under test.
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key_Escape);
        clock.advance(1);
        clock.advance(350);
        test::flushEvents();
        // Stops here if the page is still open, as the focus checks below only mean something once
        // it is gone.
        ASSERT_EQ(window.navigator->routes().size(), 1);
        EXPECT_EQ(QApplication::focusWidget(), row->tile());
        EXPECT_FALSE(below->tile()->hasFocus());
        EXPECT_TRUE(row->tile()->isVisible());
    }
}

TEST(ListItemRtlTest, RowsMirrorInRightToLeftLayouts) {
    QWidget host;
    // Set on the host alone: the row and its parts inherit the direction from their parent.
    host.setLayoutDirection(Qt::RightToLeft);
    host.resize(300, 56);
    ListItemOptions options = titled("Allow LAN");
    options.leading = new IconView("lan", 24);
    auto *row = new ListItem(options, SwitchDelegate{true, nullptr}, &host);
    // The host has no layout, so the row is given the host's full area by hand.
    row->setGeometry(0, 0, 300, 56);
    host.show();
    test::flushEvents();
    const QRect leading = options.leading->geometry();
    // The leading widget now sits 16 from the right edge: in a row 300 wide its last pixel is 300
    // - 16 - 1 = 283.
    EXPECT_EQ(leading.right(), 300 - 16 - 1);
    // The trailing switch has moved to the other side and ends before the title begins.
    EXPECT_LT(row->switchControl()->geometry().right(), options.title->geometry().left());
}

} // namespace
} // namespace tw
