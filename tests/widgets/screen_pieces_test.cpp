// The pieces every screen shares: transient messages, the load-state view
// with its spinner, safeRun, dialogs that only their controls close, and
// resetting a navigator to one route.

#include "widgets_test_support.h"

#include "common/error_text.h"
#include "l10n/app_localizations.h"
#include "widgets/busy_spinner.h"
#include "widgets/buttons.h"
#include "widgets/dialogs.h"
#include "widgets/load_state_view.h"
#include "widgets/page_route.h"
#include "widgets/safe_run.h"
#include "widgets/scaffold.h"
#include "widgets/transient_message.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace tw {
namespace {

using std::chrono::milliseconds;

// Holds reduced motion for a scope, also when an ASSERT leaves the test early. The destructor
// clears the variable instead of restoring an earlier value, so of two overlapping instances the
// first to go ends it for both.
struct ReducedMotion {
    ReducedMotion() { qputenv("TIDEWELL_REDUCED_MOTION", "1"); }
    ~ReducedMotion() { qunsetenv("TIDEWELL_REDUCED_MOTION"); }
};

TEST(TransientMessageTest, StandsAboveTheFramesBottomBarAndLeavesAfterItsDuration) {
    ManualAnimationClock clock;
    test::NavigatorWindow window({400, 700});
    auto *bar = new QWidget;
    bar->setFixedHeight(65);
    auto *body = new QWidget;
    CommonScaffold::Options options;
    options.body = body;
    options.bottomNavigationBar = bar;
    options.title = "Home";
    auto *frame = new CommonScaffold(options);
    window.navigator->setInitialPage(frame);
    // Lets the layouts settle, since the placement checks below compare against the real geometry
    // of the body and the bar.
    test::flushEvents();

    showTransientMessage(body, {.text = "Saved", .duration = milliseconds(2000)});
    TransientMessageView *shown = TransientMessageView::current();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->parentWidget(), frame);
    EXPECT_EQ(shown->accessibleName(), "Saved");
    // The message is a child of the frame, so its geometry is in frame coordinates; the body's
    // rectangle is mapped into the same ones before they are compared.
    const QRect bodyArea(body->mapTo(frame, QPoint()), body->size());
    EXPECT_LE(shown->geometry().bottom(), bodyArea.bottom() - TransientMessageView::kMargin + 1);
    EXPECT_LE(shown->geometry().bottom(), bar->mapTo(frame, QPoint()).y());
    EXPECT_TRUE(bodyArea.contains(shown->geometry()));

    // Manual time runs through the fade in, then 1900 of the 2000 ms with the message still there,
    // then the last 100 ms, the fade out and 16 ms to spare. The guard turns null when the view is
    // deleted, so the end of the test proves more than that it was hidden.
    clock.advance(TransientMessageView::kFadeMs);
    EXPECT_DOUBLE_EQ(shown->opacity(), 1.0);
    QPointer<TransientMessageView> guard(shown);
    clock.advance(1900);
    EXPECT_TRUE(guard);
    clock.advance(100 + TransientMessageView::kFadeMs + 16);
    test::flushEvents();
    EXPECT_FALSE(guard);
}

TEST(TransientMessageTest, OneAtATimeAndTheWindowOutsideAFrame) {
    ReducedMotion reduced;
    test::NavigatorWindow window;
    auto *page = new QWidget;
    window.navigator->setInitialPage(page);
    test::flushEvents();

    // An empty text and a null context are both ignored: no view is made for either.
    showTransientMessage(page, {.text = ""});
    EXPECT_EQ(TransientMessageView::current(), nullptr);
    showTransientMessage(nullptr, {.text = "nowhere"});
    EXPECT_EQ(TransientMessageView::current(), nullptr);

    showTransientMessage(page, {.text = "first"});
    QPointer<TransientMessageView> first(TransientMessageView::current());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->parentWidget(), window.window.get());
    // QRect::bottom() is the last row inside the rectangle, hence the 1 taken off the height
    // before the margin.
    EXPECT_EQ(first->geometry().bottom(),
              window.window->height() - 1 - TransientMessageView::kMargin);
    showTransientMessage(page, {.text = "second"});
    test::flushEvents();
    EXPECT_FALSE(first); // replaced at once
    ASSERT_NE(TransientMessageView::current(), nullptr);
    EXPECT_EQ(TransientMessageView::current()->text(), "second");
}

// A message given a page's bottom bar while the bar is hidden (its page under
// one that is closing) stands above the bar once the bar shows again.
TEST(TransientMessageTest, StandsAboveItsBarOnceTheBarShows) {
    ReducedMotion reduced;
    test::NavigatorWindow window({400, 700});
    auto *page = new QWidget;
    window.navigator->setInitialPage(page);
    test::flushEvents();
    // Placed by hand, outside any layout.
    auto *bar = new QWidget(page);
    // The bar takes the lowest 80 rows of the page. While it is hidden it claims no room, so the
    // message first stands one margin above the host's bottom edge, where the bar will later
    // appear.
    bar->setGeometry(0, page->height() - 80, page->width(), 80);
    bar->hide();
    test::flushEvents();

    showTransientMessage(page, {.text = "Order cancelled", .above = bar});
    TransientMessageView *shown = TransientMessageView::current();
    ASSERT_NE(shown, nullptr);
    const int hostBottom = shown->parentWidget()->height() - 1;
    EXPECT_EQ(shown->geometry().bottom(), hostBottom - TransientMessageView::kMargin);

    bar->show();
    test::flushEvents();
    const int barTop = bar->mapTo(shown->parentWidget(), QPoint()).y();
    // Strictly less, because bottom() is the message's last row and barTop the bar's first: equal
    // values would mean one shared row.
    EXPECT_LT(shown->geometry().bottom(), barTop) << "over the bar's buttons";
}

TEST(TransientMessageTest, ActionRunsOnceAndCloses) {
    ReducedMotion reduced;
    test::NavigatorWindow window;
    auto *page = new QWidget;
    window.navigator->setInitialPage(page);
    int runs = 0;
    showTransientMessage(page, {.text = "Deleted",
                                .colour = QColor(0xFF2E7D32),
                                .icon = "check",
                                .action = TransientMessage::Action{"Undo", [&] { ++runs; }}});
    QPointer<TransientMessageView> shown(TransientMessageView::current());
    ASSERT_TRUE(shown && shown->actionButton());
    EXPECT_EQ(shown->actionButton()->accessibleName(), "Undo");
    // No events run between the two clicks, so the view must outlive the first one: deleting it
    // inside the click would leave the guard null for the second. The action must also count
    // itself as used at once, or runs would reach 2.
    shown->actionButton()->click();
    shown->actionButton()->click(); // already leaving
    test::flushEvents();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(shown);
}

TEST(LoadStateViewTest, StatesTextsAndRetry) {
    auto *content = new QLabel("rows");
    LoadStateView view(content);
    view.resize(400, 300);
    view.show();
    // Loading is the starting state even though the content was handed over in the constructor;
    // the content waits until showContent().
    EXPECT_EQ(view.state(), LoadStateView::State::loading);
    EXPECT_EQ(view.currentWidget()->findChild<BusySpinner *>(), view.spinner());

    int retries = 0;
    QObject::connect(&view, &LoadStateView::retry, [&] { ++retries; });
    view.showError("Exception: the panel did not answer");
    EXPECT_EQ(view.state(), LoadStateView::State::error);
    EXPECT_EQ(view.errorText(), "the panel did not answer");
    EXPECT_EQ(view.retryButton()->text(), appLocalizations().retry());
    // The retry button must work from the keyboard too: Space on the focused button emits retry
    // once.
    view.retryButton()->setFocus();
    QTest::keyClick(view.retryButton(), Qt::Key_Space);
    EXPECT_EQ(retries, 1);

    // Without an argument the empty state falls back to the localised "no data" text; a given text
    // takes its place.
    view.showEmpty();
    EXPECT_EQ(view.emptyText(), appLocalizations().noData());
    view.showEmpty("No tickets yet");
    EXPECT_EQ(view.emptyText(), "No tickets yet");
    view.showContent();
    EXPECT_EQ(view.currentWidget(), content);

    // A new content while shown replaces the old one in place.
    QPointer<QLabel> old(content);
    // The view owns its content: setContent() deletes the old label, which the guard shows once
    // events have run, and the state stays on content without another showContent().
    auto *next = new QLabel("other rows");
    view.setContent(next);
    test::flushEvents();
    EXPECT_FALSE(old);
    EXPECT_EQ(view.currentWidget(), next);
}

TEST(BusySpinnerTest, TurnsOnlyWhileShownAndNotUnderReducedMotion) {
    ManualAnimationClock clock;
    QWidget host;
    auto *spinner = new BusySpinner(&host, 24);
    EXPECT_EQ(spinner->size(), QSize(24, 24));
    EXPECT_FALSE(spinner->accessibleName().isEmpty());
    host.show();
    EXPECT_TRUE(spinner->isTurning());
    // A quarter of a turn is 90 degrees; the tolerance of 1 absorbs the integer division and the
    // rounding of the clock.
    clock.advance(BusySpinner::kTurnMs / 4);
    EXPECT_NEAR(spinner->angle(), 90, 1);
    host.hide();
    EXPECT_FALSE(spinner->isTurning());

    // Set while the host is hidden, so the next show has to take the setting into account and
    // leave the spinner still.
    ReducedMotion reduced;
    host.show();
    EXPECT_FALSE(spinner->isTurning());
}

// Shared ground for the safeRun tests: a page in a navigator that failures can be shown on.
// Members are built in order of declaration, so reduced motion is on before the window exists and
// is cleared after the window is gone.
struct SafeRunFixture : ::testing::Test {
    SafeRunFixture() {
        page = new QWidget;
        window.navigator->setInitialPage(page);
        test::flushEvents();
    }
    // The co_return after the throw is never reached but makes this a coroutine. Without it the
    // function would throw while the argument of safeRun is evaluated, and safeRun would never get
    // a task to watch. The text is taken by value, so the coroutine keeps its own copy.
    static QCoro::Task<int> failing(QString text) {
        throw std::runtime_error(text.toStdString());
        co_return 0;
    }
    static QCoro::Task<int> answering(int value) { co_return value; }
    ReducedMotion reduced;
    test::NavigatorWindow window;
    QWidget *page;
};

TEST_F(SafeRunFixture, ResultOrNoneAndTheFailureShownWhereAsked) {
    // Two optionals are nested: the outer one tells whether the task has delivered, the inner one
    // holds the result or none after a failure. So *ok.value is compared with 7, and *quiet.value
    // with nullopt.
    test::Pending<std::optional<int>> ok;
    ok.start(safeRun(page, answering(7)));
    ASSERT_TRUE(ok.done);
    EXPECT_EQ(*ok.value, 7);
    EXPECT_EQ(TransientMessageView::current(), nullptr);

    // Silent: a transient message, "Exception: " removed.
    test::Pending<std::optional<int>> quiet;
    quiet.start(safeRun(page, failing("Exception: bad file")));
    ASSERT_TRUE(quiet.done);
    EXPECT_EQ(*quiet.value, std::nullopt);
    ASSERT_NE(TransientMessageView::current(), nullptr);
    EXPECT_EQ(TransientMessageView::current()->text(), "bad file");
    // Still one route: the silent form opened no dialog.
    EXPECT_EQ(window.navigator->routes().size(), 1);

    // Not silent: the message dialog, titled as asked or "tip".
    for (const std::optional<QString> &title :
         {std::optional<QString>("Port"), std::optional<QString>()}) {
        test::Pending<std::optional<int>> loud;
        loud.start(
            safeRun(page, failing("Exception: out of range"), {.silence = false, .title = title}));
        test::flushEvents();
        ASSERT_TRUE(loud.done); // the dialog is not awaited
        auto *route = qobject_cast<ModalRoute *>(window.navigator->topRoute());
        ASSERT_NE(route, nullptr);
        auto *dialog = qobject_cast<AlertDialog *>(route->content());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->titleLabel()->text(), title.value_or(appLocalizations().tip()));
        // The message may sit in any label of the dialog, so all are searched for the text without
        // its prefix.
        bool shown = false;
        for (auto *label : dialog->findChildren<QLabel *>())
            shown = shown || label->text() == "out of range";
        EXPECT_TRUE(shown);
        // Each pass has to begin with the page alone on the stack, or the next topRoute() could
        // find this pass's dialog.
        window.navigator->pop();
        test::flushEvents();
    }
}

TEST_F(SafeRunFixture, EveryFailureIsWordedAsTheRestOfTheAppWordsIt) {
    std::exception_ptr notJson;
    try {
        // The input ends after five characters, where a value is due, so the parser reports the
        // failure at byte 6, the number expected in the table below.
        const nlohmann::json parsed = nlohmann::json::parse("{\"a\":");
        ADD_FAILURE() << parsed.dump() << " was read";
    } catch (...) {
        // Keeps the exception alive beyond the catch block, to be thrown again inside a coroutine.
        notJson = std::current_exception();
    }
    struct Case {
        const char *what;
        std::exception_ptr failure;
        QString shown;
    };
    // Three kinds of failure: one with a prefix to remove, one from a library that gets its own
    // wording, and a thrown int, which a handler for std::exception would miss.
    const Case cases[] = {
        {"an exception", std::make_exception_ptr(std::runtime_error("Exception: no disk")),
         "no disk"},
        {"the JSON library's", notJson, "not valid JSON (it stops making sense at byte 6)"},
        {"not an exception", std::make_exception_ptr(7), "an error that is not an exception"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Ties the literal text to the shared wording functions, so that safeRun's message below
        // is compared with both at once.
        EXPECT_EQ(c.shown, withoutExceptionText(describeError(c.failure)));
        // The failure comes in as a parameter, not a capture: parameters are copied into the
        // coroutine's frame, while captures live in the lambda object.
        const auto rethrowing = [](std::exception_ptr failure) -> QCoro::Task<int> {
            std::rethrow_exception(failure);
            co_return 0;
        };
        test::Pending<std::optional<int>> run;
        run.start(safeRun(page, rethrowing(c.failure)));
        ASSERT_TRUE(run.done);
        ASSERT_NE(TransientMessageView::current(), nullptr);
        EXPECT_EQ(TransientMessageView::current()->text(), c.shown);
    }
}

// A void task has no value to return, so safeRun answers with a plain bool: true when it finished,
// false when it threw.
TEST_F(SafeRunFixture, VoidTasksAnswerWhetherTheySucceeded) {
    const auto fine = []() -> QCoro::Task<void> { co_return; };
    const auto broken = []() -> QCoro::Task<void> {
        throw std::runtime_error("no");
        co_return;
    };
    test::Pending<bool> good;
    good.start(safeRun(page, fine()));
    test::Pending<bool> bad;
    bad.start(safeRun(page, broken()));
    EXPECT_TRUE(*good.value);
    EXPECT_FALSE(*bad.value);
}

TEST(NotDismissibleDialogTest, OnlyItsOwnControlsCloseIt) {
    ReducedMotion reduced;
    test::NavigatorWindow window;
    auto *page = new QWidget;
    window.navigator->setInitialPage(page);
    test::flushEvents();
    auto *dialog = new QWidget;
    auto *close = new QPushButton("Close", dialog);
    // closeRoute() gets the button itself and finds the route from there; the 5 becomes the answer
    // of the dialog.
    QObject::connect(close, &QPushButton::clicked, [close] { closeRoute(close, 5); });
    test::Pending<std::optional<int>> answer;
    answer.start(showCommonDialog<int>(page, dialog, {.dismissible = false}));
    test::flushEvents();
    auto *route = qobject_cast<ModalRoute *>(window.navigator->topRoute());
    ASSERT_NE(route, nullptr);
    // The point near the host's corner lies on the barrier, outside the dialog. The Escape key
    // goes to whatever has the focus, as a real key press would. Neither may complete the answer
    // or change the top route.
    QTest::mouseClick(route->host(), Qt::LeftButton, {}, QPoint(3, 3));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    test::flushEvents();
    EXPECT_FALSE(answer.done);
    EXPECT_EQ(window.navigator->topRoute(), route);
    close->click();
    test::flushEvents();
    ASSERT_TRUE(answer.done);
    EXPECT_EQ(*answer.value, 5);
}

TEST(NavigatorResetTest, TheNewRouteIsAllThatIsLeft) {
    ManualAnimationClock clock;
    test::NavigatorWindow window;
    auto *first = new QWidget;
    window.navigator->setInitialPage(first);
    test::Pending<std::optional<std::any>> pushed;
    pushed.start(window.navigator->pushRoute(std::make_unique<StandardPageRoute>(new QWidget)));
    // Lets the first push finish its slide, so that the reset starts from a settled stack of two
    // routes.
    clock.advance(400);
    test::flushEvents();
    ASSERT_EQ(window.navigator->routes().size(), 2);

    auto *home = new QWidget;
    test::Pending<std::optional<std::any>> reset;
    // For the length of the slide the stack holds three routes: the first page, the pushed one and
    // the new home. The older two are removed when the slide ends, and that is also when the
    // pushed route's waiter completes, with none.
    reset.start(window.navigator->resetTo(std::make_unique<StandardPageRoute>(home)));
    test::flushEvents();
    // While it comes in, the pages beneath stay to be seen.
    EXPECT_EQ(window.navigator->routes().size(), 3);
    EXPECT_FALSE(pushed.done);
    clock.advance(400);
    test::flushEvents();
    ASSERT_EQ(window.navigator->routes().size(), 1);
    EXPECT_TRUE(pushed.done); // the waiter of a removed route got none
    EXPECT_FALSE(pushed.value->has_value());
    EXPECT_FALSE(window.navigator->canPop());
    // With a single route left Escape has nothing to pop, so the home page stays.
    QTest::keyClick(window.navigator, Qt::Key_Escape);
    test::flushEvents();
    EXPECT_EQ(window.navigator->routes().size(), 1);
    // The future of resetTo() belongs to the new route and stays open as long as that route is
    // shown; awaiting it does not tell when the slide is over.
    EXPECT_FALSE(reset.done);
}

} // namespace
} // namespace tw
