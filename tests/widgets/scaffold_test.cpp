// The page frame: action order, search mode, keywords with their queued
// callback, loadingRun, the button slot, and the reset on a change of title.

#include "common/debouncer.h"
#include "l10n/message_lookup.h"
#include "log/common_print.h"
#include "process_wide_environment.h"
#include "widgets_test_support.h"

#include "run_task.h"
#include "widgets/chip.h"
#include "widgets/fade_box.h"
#include "widgets/icons.h"
#include "widgets/modal_route.h"
#include "widgets/scaffold.h"
#include "widgets/theme.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <QCoro/QCoroTimer>

#include <stdexcept>

namespace tw {
namespace {
// The kit logs through the app's logger and debounces through the app's one
// debouncer, which the composition root makes in the app.
const auto *const kScaffoldTestEnvironment = ::testing::AddGlobalTestEnvironment(
    new tw::test::ProcessWideEnvironment<tw::l10n::MessageLookup, tw::CommonPrint, tw::Debouncer,
                                         tw::Theme>);

using namespace std::chrono_literals;

struct ScaffoldFixture : ::testing::Test {
    ScaffoldFixture() {
        qputenv("TIDEWELL_REDUCED_MOTION", "1"); // the bar switches at once
        page = new QWidget;
        CommonScaffold::Options options;
        options.title = "Profiles";
        options.body = page;
        close = new IconButton("close", "Close");
        options.actions = QList<QWidget *>{close};
        frame = new CommonScaffold(options);
        window.navigator->setInitialPage(frame);
        test::flushEvents();
    }
    ~ScaffoldFixture() override { qunsetenv("TIDEWELL_REDUCED_MOTION"); }

    QStringList searches;
    SearchHandler recorder() {
        return [this](const QString &text) { searches << text; };
    }

    test::NavigatorWindow window;
    QWidget *page;
    IconButton *close;
    CommonScaffold *frame;
};

TEST_F(ScaffoldFixture, PageActionsReplaceTheFramesOwnAndSearchComesFirst) {
    EXPECT_EQ(frame->shownActions(), QList<QWidget *>{close});
    frame->setActions({}); // an empty list: the frame's own actions stay
    EXPECT_EQ(frame->shownActions(), QList<QWidget *>{close});
    auto *sync = new IconButton("sync", "Sync", page);
    auto *sort = new IconButton("sort", "Sort", page);
    frame->setActions({sync, sort});
    EXPECT_EQ(frame->shownActions(), (QList<QWidget *>{sync, sort}));
    EXPECT_FALSE(close->isVisible());
    frame->setOnSearch(recorder());
    EXPECT_EQ(frame->shownActions(), (QList<QWidget *>{frame->searchButton(), sync, sort}));
    // In the row, left to right: search, then the actions 4 apart, 8 from the end.
    test::flushEvents();
    EXPECT_EQ(sync->x() - frame->searchButton()->geometry().right() - 1, 4);
    EXPECT_EQ(sort->x() - sync->geometry().right() - 1, 4);
    const QPoint sortEnd = sort->mapTo(frame, QPoint(sort->width(), 0));
    EXPECT_EQ(frame->width() - sortEnd.x(), 8);

    // Replaced actions go back to the page, hidden.
    frame->setActions({sort});
    EXPECT_EQ(sync->parentWidget(), page);
    EXPECT_FALSE(sync->isVisible());
}

TEST_F(ScaffoldFixture, RemovingOnSearchDropsTheButtonButKeepsASearchOpen) {
    frame->setOnSearch(recorder());
    frame->searchButton()->click();
    EXPECT_TRUE(frame->isSearching());
    frame->setOnSearch(SearchHandler());
    EXPECT_FALSE(frame->shownActions().contains(frame->searchButton()));
    EXPECT_TRUE(frame->isSearching());
}

TEST_F(ScaffoldFixture, EditsSearchAndTheCloseButtonClearsThenLeaves) {
    frame->setOnSearch(recorder());
    frame->searchButton()->click();
    ASSERT_TRUE(frame->isSearching());
    test::flushEvents();
    EXPECT_EQ(QApplication::focusWidget(), frame->searchField());
    QTest::keyClicks(frame->searchField(), "hk");
    EXPECT_EQ(searches, (QStringList{"h", "hk"}));
    frame->clearSearch(); // with text: clears, tells onSearch, stays
    EXPECT_EQ(searches.last(), "");
    EXPECT_TRUE(frame->isSearching());
    const qsizetype calls = searches.size();
    frame->clearSearch(); // on the empty field: leaves without a call
    EXPECT_FALSE(frame->isSearching());
    EXPECT_EQ(searches.size(), calls);
}

TEST_F(ScaffoldFixture, ABackRequestWhileSearchingLeavesTheSearchNotThePage) {
    frame->setOnSearch(recorder());
    frame->searchButton()->click();
    test::flushEvents();
    QTest::keyClicks(frame->searchField(), "jp");
    QTest::keyClick(frame->searchField(), Qt::Key_Escape);
    EXPECT_FALSE(frame->isSearching());
    EXPECT_EQ(frame->searchText(), "");
    EXPECT_EQ(searches.last(), ""); // exit clears through onSearch
    EXPECT_EQ(window.navigator->routes().size(), 1);
}

TEST_F(ScaffoldFixture, KeywordsShowAsChipsAndTheCallbackComesAfterTheCycle) {
    QList<QStringList> updates;
    frame->setOnKeywordsUpdate([&](const QStringList &k) { updates << k; });
    int notified = 0;
    QObject::connect(frame, &CommonScaffold::keywordsChanged, [&] { ++notified; });
    frame->addKeyword("DIRECT");
    frame->addKeyword("example.com");
    EXPECT_TRUE(updates.isEmpty()); // not yet: after this event cycle
    test::flushEvents();
    EXPECT_EQ(updates.last(), (QStringList{"DIRECT", "example.com"}));
    frame->addKeyword("DIRECT"); // already there: nothing, nobody told
    EXPECT_EQ(notified, 2);
    auto chips = frame->keywordArea()->findChildren<CommonChip *>();
    ASSERT_EQ(chips.size(), 2);
    EXPECT_TRUE(frame->keywordArea()->isVisible());
    // Deleting both chips removes the area; the callback gets an empty list.
    for (CommonChip *chip : chips)
        chip->click();
    test::flushEvents();
    EXPECT_TRUE(frame->keywords().isEmpty());
    EXPECT_FALSE(frame->keywordArea()->isVisible());
    EXPECT_EQ(updates.last(), QStringList{});
}

TEST_F(ScaffoldFixture, ATitleChangeResetsThePagesPartButNotTheLoadingBar) {
    frame->setOnSearch(recorder());
    auto *add = new QPushButton("Add", page);
    frame->setFloatingActionButton(add);
    frame->setOnKeywordsUpdate([](const QStringList &) {});
    frame->addKeyword("DIRECT");
    frame->searchButton()->click();
    QTest::keyClicks(frame->searchField(), "x");
    const qsizetype calls = searches.size();

    // A frame whose loading bar shows: set the flag through a slow task.
    QCoro::Task<std::optional<int>> slow = frame->loadingRun([]() -> QCoro::Task<int> {
        co_await QCoro::sleepFor(1h); // never ends within the test
        co_return 1;
    }());
    ASSERT_TRUE(frame->isLoading());

    frame->setTitle("Profiles"); // the same title resets nothing
    EXPECT_TRUE(frame->isSearching());
    frame->setTitle("Logs");
    EXPECT_FALSE(frame->isSearching());
    EXPECT_EQ(frame->searchText(), "");
    EXPECT_EQ(searches.size(), calls); // no onSearch call
    EXPECT_FALSE(frame->appBarState().onSearch);
    EXPECT_EQ(frame->floatingActionButton(), nullptr);
    EXPECT_TRUE(frame->keywords().isEmpty());
    EXPECT_FALSE(frame->hasOnKeywordsUpdate());
    EXPECT_TRUE(frame->isLoading());
    test::flushEvents();
    EXPECT_EQ(add->parentWidget(), page); // the button went back to the page
}

TEST_F(ScaffoldFixture, LoadingRunGivesTheResultOrShowsTheFailure) {
    auto ok = []() -> QCoro::Task<int> { co_return 7; };
    EXPECT_EQ(test::runTask(frame->loadingRun(ok())), std::optional<int>(7));
    EXPECT_FALSE(frame->isLoading());

    auto failing = []() -> QCoro::Task<int> {
        throw std::runtime_error("获取订阅信息失败: timeout");
        co_return 0;
    };
    const std::optional<int> result =
        test::runTask(frame->loadingRun(failing(), QString("Update")));
    EXPECT_FALSE(result.has_value());
    EXPECT_FALSE(frame->isLoading());
    test::flushEvents();
    // The message dialog is open on the root navigator with the title and text.
    auto *route = qobject_cast<ModalRoute *>(window.navigator->topRoute());
    ASSERT_NE(route, nullptr);
    QStringList texts;
    for (QLabel *label : route->content()->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains("Update"));
    EXPECT_TRUE(texts.contains(QString::fromUtf8("获取订阅信息失败: timeout")));
    window.navigator->pop();
    test::flushEvents();

    // Something thrown that is no exception is worded as everywhere else.
    auto throwingANumber = []() -> QCoro::Task<int> {
        throw 7;
        co_return 0;
    };
    EXPECT_FALSE(test::runTask(frame->loadingRun(throwingANumber())).has_value());
    test::flushEvents();
    route = qobject_cast<ModalRoute *>(window.navigator->topRoute());
    ASSERT_NE(route, nullptr);
    texts.clear();
    for (QLabel *label : route->content()->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains("an error that is not an exception"))
        << texts.join(" | ").toStdString();
}

TEST_F(ScaffoldFixture, TheFirstOfTwoOverlappingRunsToEndHidesTheBar) {
    auto waitFor = [](std::shared_ptr<Completer<int>> gate) -> QCoro::Task<int> {
        co_return co_await gate->future();
    };
    auto first = std::make_shared<Completer<int>>();
    auto second = std::make_shared<Completer<int>>();
    test::Pending<std::optional<int>> a;
    test::Pending<std::optional<int>> b;
    a.start(frame->loadingRun(waitFor(first)));
    b.start(frame->loadingRun(waitFor(second)));
    EXPECT_TRUE(frame->isLoading());
    first->complete(1);
    EXPECT_TRUE(a.done);
    EXPECT_FALSE(frame->isLoading()); // one flag: the second run still works, unseen
    second->complete(2);
    EXPECT_EQ(b.value, std::optional<std::optional<int>>(2));
}

TEST_F(ScaffoldFixture, TheButtonSlotShowsTheButtonInTheEndCorner) {
    auto *add = new QPushButton("Add", page);
    frame->setFloatingActionButton(add);
    frame->setFloatingActionButton(add); // the same object: nothing changes
    test::flushEvents();
    EXPECT_TRUE(add->isVisible());
    const QRect inFrame(add->mapTo(frame, QPoint(0, 0)), add->size());
    EXPECT_EQ(frame->width() - inFrame.right() - 1, 16);
    EXPECT_EQ(frame->height() - inFrame.bottom() - 1, 16);
    frame->setLayoutDirection(Qt::RightToLeft);
    test::flushEvents();
    EXPECT_EQ(add->mapTo(frame, QPoint(0, 0)).x(), 16);
}

TEST(ScaffoldOpenTest, OpenHasABackButtonThatCallsOnBackAndNoImpliedLeading) {
    int backs = 0;
    std::unique_ptr<CommonScaffold> frame(
        CommonScaffold::open(new QLabel("body"), "Editor", [&] { ++backs; }));
    frame->resize(400, 300);
    frame->show();
    test::flushEvents();
    auto *back = qobject_cast<IconButton *>(frame->leadingControl());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->iconName(), "arrow_back");
    EXPECT_FALSE(back->accessibleName().isEmpty());
    back->click();
    EXPECT_EQ(backs, 1);
    EXPECT_TRUE(frame->shownActions().isEmpty());
}

TEST(ScaffoldOpenTest, APagesScrollAreaReadsAsThePagesTitle) {
    // A pushed page's scroll area, a keyboard stop of its own, reads as the
    // title its frame shows, not as the window.
    theme().install();
    QWidget window;
    window.setWindowTitle("Tidewell");
    auto *column = new QVBoxLayout(&window);
    auto *page = new QWidget;
    auto *area = new QScrollArea(page);
    area->setWidget(new QLabel("A long text"));
    (new QVBoxLayout(page))->addWidget(area);
    column->addWidget(CommonScaffold::open(
        page, "Plan detail", [] {}, &window));
    window.show();
    test::flushEvents();
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(area);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Plan detail"));
}

} // namespace
} // namespace tw
