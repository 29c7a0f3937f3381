// The page contract: installation after the current event cycle, reading the
// getters then; nothing without a frame. KeepStack: kept pages return with
// their state and scroll position, unkept ones anew.

#include "widgets/app_bar_action.h"
#include "widgets_test_support.h"

#include "widgets/context.h"
#include "widgets/keep_stack.h"
#include "widgets/page_contract.h"
#include "widgets/scaffold.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tw {
namespace {

// Checks how a page hands its actions, button, search and keyword handlers to the scaffold around
// it, and how KeepStack keeps or rebuilds its pages. ContractPage serves as the page: it counts
// the reads of its actions, which shows when an installation ran. initPageState only schedules
// that work, so a test can still change the page until it flushes events. The stack test counts
// builder calls instead, to tell a returning page from a new one.
class ContractPage : public QWidget, public PageContract {
public:
    ContractPage() {
        refresh = new QPushButton("Refresh", this);
        refresh->hide();
        add = new QPushButton("Add", this);
        add->hide();
    }
    QList<QWidget *> actions() const override {
        ++reads;
        return {refresh};
    }
    QWidget *floatingActionButton() const override { return withButton ? add : nullptr; }
    SearchHandlerHandle onSearch() const override { return search; }
    KeywordsHandler onKeywordsUpdate() const override {
        // The handler writes into this page through a captured pointer, so it must not be called
        // once the page is gone.
        return [this](const QStringList &k) { keywords = k; };
    }

    QPushButton *refresh;
    QPushButton *add;
    bool withButton = true;
    // Made once for each page, so onSearch returns the same handle every time and the frame's copy
    // can be compared with it.
    SearchHandlerHandle search = std::make_shared<const SearchHandler>([](const QString &) {});
    mutable int reads = 0;
    mutable QStringList keywords;
};

CommonScaffold *frameFor(QWidget *body, const QString &title) {
    CommonScaffold::Options options;
    options.body = body;
    options.title = title;
    return new CommonScaffold(options);
}

TEST(PageContractTest, InstallsAfterTheCycleAndReadsTheGettersThen) {
    test::NavigatorWindow window;
    auto *page = new ContractPage;
    CommonScaffold *frame = frameFor(page, "Dashboard");
    window.navigator->setInitialPage(frame);
    // Off during the call and on before the flush: getters read too early would return no button,
    // and the later check for add would fail.
    page->withButton = false;
    initPageState(page);
    page->withButton = true; // read when the installation runs, not at the call
    EXPECT_EQ(page->reads, 0);
    EXPECT_TRUE(appBarControls(frame->appBarState().actions).isEmpty());
    test::flushEvents();
    EXPECT_EQ(page->reads, 1);
    EXPECT_EQ(appBarControls(frame->appBarState().actions), QList<QWidget *>{page->refresh});
    EXPECT_EQ(frame->floatingActionButton(), page->add);
    EXPECT_EQ(frame->appBarState().onSearch, page->search);
    frame->addKeyword("a");
    test::flushEvents();
    EXPECT_EQ(page->keywords, QStringList{"a"});

    // Installed again it reads anew: no button this time.
    page->withButton = false;
    // The second installation must also clear what the first one set: a null button replaces add.
    initPageState(page);
    test::flushEvents();
    EXPECT_EQ(page->reads, 2);
    EXPECT_EQ(frame->floatingActionButton(), nullptr);
}

TEST(PageContractTest, InstallsBehindTheResetOfATitleChange) {
    test::NavigatorWindow window;
    auto *page = new ContractPage;
    CommonScaffold *frame = frameFor(page, "Dashboard");
    window.navigator->setInitialPage(frame);
    // Requested before the title changes on purpose; installed at once, the actions would be wiped
    // by the reset that follows.
    initPageState(page);
    frame->setTitle("Plans"); // the reset runs now, the installation after it
    test::flushEvents();
    EXPECT_EQ(appBarControls(frame->appBarState().actions), QList<QWidget *>{page->refresh});
}

TEST(PageContractTest, WithoutAFrameNothingHappens) {
    // No scaffold stands above this page, so the installation finds no frame and leaves the
    // getters unread.
    ContractPage page;
    initPageState(&page);
    test::flushEvents();
    EXPECT_EQ(page.reads, 0);
    EXPECT_EQ(commonScaffoldState(&page), nullptr);
}

// Counts each build and returns content 3000 high, far taller than the 300 of the stack, so that
// there is a scroll position to lose.
QWidget *scrollPage(QWidget *parent, int *builds) {
    ++*builds;
    auto *scroll = new QScrollArea(parent);
    auto *inner = new QWidget;
    inner->setMinimumHeight(3000);
    auto *layout = new QVBoxLayout(inner);
    layout->addWidget(new QLineEdit);
    // Comes after the layout is filled, as Qt asks for with setWidget, which also takes ownership
    // of inner.
    scroll->setWidget(inner);
    return scroll;
}

TEST(KeepStackTest, AKeptPageReturnsWithItsStateAnUnkeptOneAnew) {
    KeepStack stack;
    stack.resize(400, 300);
    int keptBuilds = 0;
    int unkeptBuilds = 0;
    stack.addPage(
        "kept", [&](QWidget *p) { return scrollPage(p, &keptBuilds); }, true);
    stack.addPage(
        "unkept", [&](QWidget *p) { return scrollPage(p, &unkeptBuilds); }, false);
    // An unknown key is refused with false.
    EXPECT_FALSE(stack.showPage("missing"));
    stack.show();
    ASSERT_TRUE(stack.showPage("kept"));
    // Lets the layout settle first: a scroll bar clamps its value to its range, so 700 would not
    // hold before the range is known.
    test::flushEvents();
    auto *kept = qobject_cast<QScrollArea *>(stack.pageWidget("kept"));
    kept->findChild<QLineEdit *>()->setText("typed");
    kept->verticalScrollBar()->setValue(700);

    stack.showPage("unkept");
    auto *unkept = qobject_cast<QScrollArea *>(stack.pageWidget("unkept"));
    unkept->findChild<QLineEdit *>()->setText("lost");
    stack.showPage("kept");
    test::flushEvents();
    // The very same widget, not an equal one, so text and scroll position survive without being
    // saved.
    EXPECT_EQ(stack.pageWidget("kept"), kept);
    EXPECT_EQ(kept->findChild<QLineEdit *>()->text(), "typed");
    EXPECT_EQ(kept->verticalScrollBar()->value(), 700);
    EXPECT_EQ(stack.pageWidget("unkept"), nullptr); // gone while another shows

    stack.showPage("unkept");
    // Shown twice and built twice, while the kept page, also shown twice, was built once.
    EXPECT_EQ(unkeptBuilds, 2);
    EXPECT_EQ(stack.pageWidget("unkept")->findChild<QLineEdit *>()->text(), "");
    EXPECT_EQ(keptBuilds, 1);
}

} // namespace
} // namespace tw
