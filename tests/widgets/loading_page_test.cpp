// The shared loading page: its first load at the first show, Retry and F5
// (wherever the focus is in the window), one run at a time, a loader that
// fails, and the page's own controls in the error state.

#include "widgets_test_support.h"

#include "common/completer.h"
#include "widgets/buttons.h"
#include "widgets/load_state_view.h"
#include "widgets/loading_page.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <stdexcept>

namespace tw {
namespace {

// Counts the loads; each waits for `release` (none: ends at once).
struct Loads {
    int started = 0;
    std::unique_ptr<Completer<bool>> release;
    bool fail = false;

    LoadingPage::Loader loader() {
        return [this] { return load(this); };
    }
    static QCoro::Task<void> load(Loads *self) {
        ++self->started;
        if (self->release) {
            QCoro::Task<bool> waiting = self->release->future();
            co_await waiting;
        }
        if (self->fail)
            throw std::runtime_error("the panel is down");
    }
};

// A window with a rail button beside two tabs' loading pages, one shown.
struct Window {
    QWidget window;
    QPushButton *rail;
    LoadingPage *first;
    LoadingPage *second;

    Window() {
        window.resize(600, 400);
        auto *row = new QHBoxLayout(&window);
        rail = new QPushButton("Home", &window);
        first = new LoadingPage("First", LoadingPage::Frame::none, &window);
        second = new LoadingPage("Second", LoadingPage::Frame::none, &window);
        row->addWidget(rail);
        row->addWidget(first);
        row->addWidget(second);
        second->hide();
    }
    void show() {
        window.show();
        QApplication::setActiveWindow(&window);
        test::flushEvents();
    }
};

TEST(LoadingPageTest, LoadsAtItsFirstShowAndAgainOnRetryOneRunAtATime) {
    Window w;
    Loads loads;
    loads.release = std::make_unique<Completer<bool>>();
    w.first->setLoader(loads.loader());
    EXPECT_EQ(loads.started, 0) << "made, not shown: nothing loads";
    w.show();
    EXPECT_EQ(loads.started, 1);
    EXPECT_TRUE(w.first->isLoading());
    w.first->refresh(); // while a run is under way
    EXPECT_EQ(loads.started, 1);
    loads.release->complete(true);
    test::flushEvents();
    EXPECT_FALSE(w.first->isLoading());

    loads.release.reset();
    w.first->body()->showError("Failed to load user info");
    w.first->body()->retryButton()->click();
    test::flushEvents();
    EXPECT_EQ(loads.started, 2);
}

TEST(LoadingPageTest, F5ReloadsTheShownPageWhereverTheFocusIs) {
    Window w;
    Loads first;
    Loads second;
    w.first->setLoader(first.loader());
    w.second->setLoader(second.loader());
    w.show();
    ASSERT_EQ(first.started, 1);

    // The customer clicked the rail: the focus is outside every page.
    w.rail->setFocus();
    QTest::keyClick(w.rail, Qt::Key_F5);
    test::flushEvents();
    EXPECT_EQ(first.started, 2);
    EXPECT_EQ(second.started, 0);

    // The other tab shows now; F5 goes to it, not to the hidden one.
    w.first->hide();
    w.second->show();
    test::flushEvents();
    ASSERT_EQ(second.started, 1);
    QTest::keyClick(w.rail, Qt::Key_F5);
    test::flushEvents();
    EXPECT_EQ(second.started, 2);
    EXPECT_EQ(first.started, 2);

    // Both shown: the one holding the focus, else the one shown last.
    w.first->show();
    test::flushEvents();
    auto *inside = new QPushButton("Inside", w.second);
    inside->show();
    inside->setFocus();
    QTest::keyClick(inside, Qt::Key_F5);
    test::flushEvents();
    EXPECT_EQ(second.started, 3);
    w.rail->setFocus();
    QTest::keyClick(w.rail, Qt::Key_F5);
    test::flushEvents();
    EXPECT_EQ(first.started, 3) << "shown last";
}

TEST(LoadingPageTest, AFailedLoaderEndsItsRunAndThePageLoadsAgain) {
    Window w;
    Loads loads;
    loads.fail = true;
    w.first->setLoader(loads.loader());
    w.show();
    EXPECT_EQ(loads.started, 1);
    EXPECT_FALSE(w.first->isLoading());
    w.first->refresh();
    EXPECT_EQ(loads.started, 2);
}

TEST(LoadingPageTest, ThePagesOwnControlsShowOnlyWithTheError) {
    Window w;
    w.show();
    auto *logout = new FilledButton("Log out");
    w.first->setErrorActions({logout});
    w.first->body()->showError("Failed to load user info: 未登录或登陆已过期");
    test::flushEvents();
    EXPECT_TRUE(logout->isVisible());
    EXPECT_TRUE(w.first->body()->retryButton()->isVisible());
    w.first->body()->showLoading();
    test::flushEvents();
    EXPECT_FALSE(logout->isVisible());
}

} // namespace
} // namespace tw
