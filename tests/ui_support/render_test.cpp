// The rendering pause: nothing is painted while paused, one paint follows a
// resume, and each change is logged once. The pause delay is shortened; the
// tests drive the event loop, never the wall clock.

// The system tests' fakes: a scripted command runner and the log lines.
#include "../system/system_fakes.h"
#include "common/debouncer.h"
#include "event_loop.h"
#include "l10n/message_lookup.h"
#include "log/common_print.h"
#include "process_wide_environment.h"

#include "common/debouncer.h"
#include "ui_support/render.h"
#include "ui_support/screen_size.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTest>
#include <QWidget>

namespace tw {
namespace {
// The kit logs through the app's logger and debounces through the app's one
// debouncer, which the composition root makes in the app.
const auto *const kRenderTestEnvironment = ::testing::AddGlobalTestEnvironment(
    new tw::test::ProcessWideEnvironment<tw::l10n::MessageLookup, tw::CommonPrint, tw::Debouncer>);

using namespace std::chrono_literals;

class CountingWindow : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

using test::drainEvents;

struct FakeGate : FrameGate {
    int stops = 0;
    int starts = 0;
    void stopFrames() override { ++stops; }
    void startFrames() override { ++starts; }
};

TEST(RenderTest, PauseTakesEffectAfterTheDelayAndResumeCancelsIt) {
    FakeGate gate;
    Debouncer debouncer;
    Render render(gate, debouncer, 0ms);
    test::LogCapture log;

    render.pause();
    render.resume(); // within the delay: nothing stops, nothing is logged
    drainEvents();
    EXPECT_EQ(gate.stops, 0);
    EXPECT_FALSE(render.isPaused());
    render.resume(); // while drawing: no frame request
    EXPECT_EQ(gate.starts, 0);

    render.pause();
    render.pause();
    drainEvents();
    EXPECT_TRUE(render.isPaused());
    EXPECT_EQ(gate.stops, 1);
    render.pause(); // while paused: harmless
    drainEvents();
    EXPECT_EQ(gate.stops, 1);
    render.active(); // draws now, pauses again after the delay
    EXPECT_EQ(gate.starts, 1);
    EXPECT_FALSE(render.isPaused());
    drainEvents();
    EXPECT_TRUE(render.isPaused());
    EXPECT_EQ(int(log.lines.filter("[Client] pause").size()), 2);
    EXPECT_EQ(int(log.lines.filter("[Client] resume").size()), 1);
}

TEST(RenderTest, WindowsPaintNothingWhilePausedAndOnceAfterResume) {
    WidgetFrameGate gate;
    Debouncer debouncer;
    Render render(gate, debouncer, 0ms);
    CountingWindow window;
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    drainEvents();

    render.pause();
    drainEvents();
    ASSERT_TRUE(render.isPaused());
    window.paints = 0;
    window.update();
    window.repaint();
    CountingWindow later; // a window shown while paused stays quiet too
    later.resize(100, 100);
    later.show();
    drainEvents();
    EXPECT_EQ(window.paints, 0);
    EXPECT_EQ(later.paints, 0);

    render.resume();
    drainEvents();
    EXPECT_EQ(window.paints, 1);
    EXPECT_GE(later.paints, 1);
}

TEST(ScreenSizeTest, TheMainWindowsContentElseTheScreensAvailableSize) {
    setMainWindow(nullptr);
    EXPECT_EQ(getScreenSize(), QSizeF(QGuiApplication::primaryScreen()->availableSize()));
    QMainWindow window;
    auto *content = new QWidget;
    window.setCentralWidget(content);
    window.resize(640, 480);
    window.show();
    drainEvents();
    setMainWindow(&window);
    EXPECT_EQ(getScreenSize(), QSizeF(content->size()));
    {
        QWidget plain;
        plain.resize(300, 200);
        setMainWindow(&plain);
        EXPECT_EQ(getScreenSize(), QSizeF(300, 200));
    }
    // The window is gone: the screen again.
    EXPECT_EQ(getScreenSize(), QSizeF(QGuiApplication::primaryScreen()->availableSize()));
}

} // namespace
} // namespace tw
