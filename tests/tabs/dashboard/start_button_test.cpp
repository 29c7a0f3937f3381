// The connect button over a store and a scripted connect call: it shows
// connected only once the run time is set, returns to stopped with the
// reason when the start fails, ignores taps while a change is under way,
// sets the system-proxy setting, reads the run time, hides by the rules and
// stops its looks animations and the breathing's timer while hidden.
#include "tabs/dashboard/start_button.h"

#include "common/completer.h"
#include "l10n/app_localizations.h"
#include "l10n/locale_id.h"
#include "l10n/message_lookup.h"
#include "models/config.h"
#include "paint_counter.h"
#include "process_wide_environment.h"
#include "providers/account_states.h"
#include "providers/app_store.h"
#include "providers/update_loop.h"
#include "widgets/motion.h"
#include "widgets/theme.h"
#include "widgets/transient_message.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace tw::test {
namespace {

const auto *const kStartButtonTestEnvironment =
    ::testing::AddGlobalTestEnvironment(new ProcessWideEnvironment<l10n::MessageLookup, Theme>);

// The controller's connect call as the test scripts it: each call waits for
// the test to answer it (true: done, false: the engine refused).
struct ScriptedStatus {
    QList<bool> calls;
    Completer<bool> pending;
};

QCoro::Task<void> scriptedCall(std::shared_ptr<ScriptedStatus> script, bool isStart) {
    script->calls << isStart;
    script->pending = Completer<bool>();
    Completer<bool> waiting = script->pending;
    auto answer = waiting.future();
    const bool ok = co_await answer;
    if (!ok)
        throw EngineStartError("the engine refused to start");
}

class StartButtonTest : public ::testing::Test {
protected:
    StartButtonTest() {
        AppLocalizations::load(LocaleId{"en", {}, std::nullopt});
        Config config;
        Profile profile;
        profile.id = QStringLiteral("data");
        config.profiles = {profile};
        config.currentProfileId = QStringLiteral("data");
        config.networkProps.systemProxy = false;
        store = std::make_unique<AppStore>(config, AppState::initial(800, 10));
        store->init().set(true);
        store->account().subscriptionStatus().set(SubscriptionStatus{true, std::nullopt});
        button = std::make_unique<StartButton>(
            *store, [s = script](bool isStart) { return scriptedCall(s, isStart); });
        button->resize(button->sizeHint());
        button->show();
        QApplication::processEvents();
    }
    ~StartButtonTest() override {
        button.reset();
        store.reset();
    }
    void answer(bool ok) {
        script->pending.complete(ok);
        QApplication::processEvents();
    }
    QString shownMessage() const {
        const TransientMessageView *view = TransientMessageView::current();
        return view ? view->text() : QString();
    }

    std::shared_ptr<ScriptedStatus> script = std::make_shared<ScriptedStatus>();
    std::unique_ptr<AppStore> store;
    std::unique_ptr<StartButton> button;
};

TEST_F(StartButtonTest, ConnectedOnlyOnceTheRunTimeIsSet) {
    QList<StartButton::Phase> seen;
    QObject::connect(button.get(), &StartButton::phaseChanged,
                     [&](StartButton::Phase phase) { seen << phase; });
    button->click();
    EXPECT_EQ(button->phase(), StartButton::Phase::connecting);
    EXPECT_EQ(script->calls, QList<bool>{true});
    EXPECT_TRUE(store->config().networkProps.systemProxy);
    EXPECT_EQ(shownMessage(), "Connecting to accelerated network...");
    EXPECT_EQ(button->label(), "Open Connect") << "never green before the engine agreed";

    button->click(); // while connecting: nothing
    EXPECT_EQ(script->calls.size(), 1);

    store->runTime().set(0);
    answer(true);
    EXPECT_EQ(button->phase(), StartButton::Phase::connected);
    EXPECT_EQ(button->label(), "Disconnect");
    EXPECT_EQ(button->timeText(), "00:00:00");
    EXPECT_EQ(seen, (QList<StartButton::Phase>{StartButton::Phase::connecting,
                                               StartButton::Phase::connected}));

    button->click();
    EXPECT_EQ(button->phase(), StartButton::Phase::disconnecting);
    EXPECT_EQ(script->calls, (QList<bool>{true, false}));
    EXPECT_FALSE(store->config().networkProps.systemProxy);
    EXPECT_EQ(shownMessage(), "Disconnecting acceleration...");
    button->click(); // while disconnecting: nothing
    EXPECT_EQ(script->calls.size(), 2);
    store->runTime().set(std::nullopt);
    EXPECT_EQ(button->phase(), StartButton::Phase::disconnecting) << "the request's end decides";
    answer(true);
    EXPECT_EQ(button->phase(), StartButton::Phase::stopped);
}

TEST_F(StartButtonTest, ARefusedStartReturnsToStoppedWithTheReason) {
    QList<StartButton::Phase> seen;
    QObject::connect(button.get(), &StartButton::phaseChanged,
                     [&](StartButton::Phase phase) { seen << phase; });
    button->click();
    answer(false);
    EXPECT_EQ(button->phase(), StartButton::Phase::stopped);
    EXPECT_FALSE(seen.contains(StartButton::Phase::connected));
    const TransientMessageView *view = TransientMessageView::current();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->text(), "the engine refused to start");
    EXPECT_EQ(view->message().duration, std::chrono::milliseconds(3000));
    EXPECT_EQ(view->message().colour, QColor::fromRgba(0xFFF44336));
    // The next tap is counted again.
    button->click();
    EXPECT_EQ(script->calls, (QList<bool>{true, true}));
    answer(false);
}

TEST_F(StartButtonTest, FollowsTheEngineAndReadsTheRunTime) {
    // Connected from elsewhere (tray, hot key): the settled button follows.
    store->runTime().set(3'723'000);
    EXPECT_EQ(button->phase(), StartButton::Phase::connected);
    EXPECT_EQ(button->timeText(), "01:02:03");
    EXPECT_EQ(button->accessibleName(), "Disconnect, 01:02:03");
    store->runTime().set(360'000'000);
    EXPECT_EQ(button->timeText(), "99:59:59");
    store->runTime().set(std::nullopt); // a restart that failed
    EXPECT_EQ(button->phase(), StartButton::Phase::stopped);
    EXPECT_EQ(button->timeText(), "");
    EXPECT_EQ(button->accessibleName(), "Open Connect");
}

TEST_F(StartButtonTest, ShownOnlyWithEngineProfileAndValidSubscription) {
    EXPECT_TRUE(button->isVisible());
    store->account().subscriptionStatus().set(SubscriptionStatus{false, QString("Expired")});
    EXPECT_FALSE(button->isVisible());
    EXPECT_FALSE(button->animating()) << "hidden: its animations stop";
    store->account().subscriptionStatus().set(SubscriptionStatus{true, std::nullopt});
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->animating(), !reducedMotion());
    store->init().set(false);
    EXPECT_FALSE(button->isVisible());
}

TEST_F(StartButtonTest, KeyboardActsAndTheSizeFollowsTheWindow) {
    button->setFocus();
    QTest::keyClick(button.get(), Qt::Key_Space);
    EXPECT_EQ(script->calls, QList<bool>{true});
    answer(false);
    EXPECT_EQ(button->diameter(), 160);
    store->viewWidth().set(399);
    EXPECT_EQ(button->diameter(), 140);
}

TEST_F(StartButtonTest, BreathingDrawsOnlyTheFramesThatShowAChange) {
    // The breathing's timer, driven by hand over one long cycle.
    QTimer *timer = button->breathingTimer();
    EXPECT_EQ(timer->interval(), StartButton::kBreathingFrameMs);
    EXPECT_LE(1000 / timer->interval(), 10) << "a few frames a second, not sixty";
    timer->stop(); // the test is the clock
    QApplication::processEvents();
    PaintCounter counter(button.get());
    int ticks = 0;
    quint32 drawnStep = button->breathingStep();
    QSet<quint32> steps;
    for (int ms = 0; ms < 12000; ms += StartButton::kBreathingFrameMs, ++ticks) {
        button->breathe(StartButton::kBreathingFrameMs);
        const int before = counter.paints;
        QApplication::processEvents();
        if (counter.paints > before)
            drawnStep = button->breathingStep();
        steps.insert(button->breathingStep());
        ASSERT_EQ(drawnStep, button->breathingStep()) << "a visible step was not drawn at " << ms;
    }
    EXPECT_GT(steps.size(), 20) << "the glow visibly breathes";
    EXPECT_GT(counter.paints, ticks / 3);
    EXPECT_LE(counter.paints, ticks);
}

TEST_F(StartButtonTest, ABreathingFrameRepaintsTheButtonAloneOverThePageAsItIs) {
    QWidget page;
    page.setAutoFillBackground(true);
    QPalette palette = page.palette();
    palette.setColor(QPalette::Window, QColor(40, 80, 120));
    page.setPalette(palette);
    page.resize(button->width() + 40, button->height() + 40);
    button->setParent(&page);
    button->move(20, 20);
    page.show();
    button->show();
    QApplication::processEvents();
    button->breathingTimer()->stop(); // the test is the clock
    PaintCounter onPage(&page);
    PaintCounter onButton(button.get());
    const int picturesBefore = button->picturesBeneathMade();
    for (int ms = 0; ms < 3000; ms += StartButton::kBreathingFrameMs) {
        button->breathe(StartButton::kBreathingFrameMs);
        QApplication::processEvents();
    }
    EXPECT_GT(onButton.paints, 3) << "it breathes";
    EXPECT_EQ(onPage.paints, 0) << "the page beneath is not repainted";
    EXPECT_EQ(button->picturesBeneathMade(), picturesBefore) << "what lies beneath is kept";
    // Beside the glow the page shows through as it is.
    const QImage shot = page.grab().toImage();
    EXPECT_EQ(shot.pixelColor(button->geometry().topLeft() + QPoint(2, 2)), QColor(40, 80, 120));

    // A new page colour is taken up.
    palette.setColor(QPalette::Window, QColor(200, 190, 180));
    page.setPalette(palette);
    QApplication::processEvents();
    EXPECT_EQ(page.grab().toImage().pixelColor(button->geometry().topLeft() + QPoint(2, 2)),
              QColor(200, 190, 180));
    button->setParent(nullptr); // the fixture owns it
}

// How many pixels two pictures of the same size differ in.
int differingPixels(const QImage &a, const QImage &b) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

// The breathing and the run time repaint only the part of the button they
// change; what those frames leave on screen is what a whole repaint draws.
TEST_F(StartButtonTest, FramesDrawnInPartLeaveWhatAWholeRepaintDraws) {
    store->runTime().set(0);          // connected: both glows and the run time
    button->breathingTimer()->stop(); // the test is the clock
    for (QAbstractAnimation *animation : button->findChildren<QAbstractAnimation *>())
        if (animation->loopCount() == 1)
            animation->setCurrentTime(animation->duration()); // the change to green has ended
    QApplication::processEvents();
    struct Regions : QObject {
        QList<QRegion> painted;
        bool eventFilter(QObject *, QEvent *event) override {
            if (event->type() == QEvent::Paint)
                painted << static_cast<QPaintEvent *>(event)->region();
            return false;
        }
    } regions;
    button->installEventFilter(&regions);
    const auto onScreen = [&] {
        return button->screen()
            ->grabWindow(button->winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    const auto whole = [&] {
        return button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    const QRegion all(button->rect());
    int inPart = 0;
    for (int ms = 0; ms < 12000; ms += StartButton::kBreathingFrameMs) {
        regions.painted.clear();
        if (ms % 1000 == 0) {
            // The run time ticks alone: only its pill is drawn again.
            store->runTime().set(ms + 1000);
            QApplication::processEvents();
            ASSERT_EQ(regions.painted.size(), 1);
            EXPECT_LT(regions.painted.first().boundingRect().width(), button->width() / 2);
            ASSERT_EQ(differingPixels(onScreen(), whole()), 0) << "the run time at " << ms;
            regions.painted.clear();
        }
        button->breathe(StartButton::kBreathingFrameMs);
        QApplication::processEvents();
        for (const QRegion &region : regions.painted)
            inPart += region != all;
        ASSERT_EQ(differingPixels(onScreen(), whole()), 0) << "breathing at " << ms;
    }
    EXPECT_GT(inPart, 10) << "the glow is drawn again around a disc of the same size";
}

TEST_F(StartButtonTest, TheBreathingsSizesAreDrawnOnceAndLetGoWhenHidden) {
    store->runTime().set(0);          // connected: both glows and the run time
    button->breathingTimer()->stop(); // the test is the clock
    const auto breatheFor = [&](int ms) {
        for (int at = 0; at < ms; at += StartButton::kBreathingFrameMs) {
            button->breathe(StartButton::kBreathingFrameMs);
            // Painted now: a posted update waits for the window's next
            // frame tick, so which steps got drawn depended on the clock.
            button->repaint();
        }
    };
    breatheFor(60000); // one whole cycle of the three waves
    const int kept = button->breathingPicturesKept();
    EXPECT_GT(kept, 3) << "the glow and the disc at several sizes";
    EXPECT_LT(kept, 60) << "one picture per whole-pixel size, not per frame";
    store->runTime().set(61'000); // the run time changes; the disc does not
    breatheFor(60000);
    EXPECT_EQ(button->breathingPicturesKept(), kept) << "the second cycle draws no new size";
    button->hide();
    EXPECT_EQ(button->breathingPicturesKept(), 0);
}

// Connected, the run time's change each second draws the breathing's step
// due then in its own frame: one paint a second fewer. The timer's tick
// before it waits a little longer, so the run time comes first.
TEST_F(StartButtonTest, WhileConnectedTheRunTimeDrawsTheBreathingsStepDueWithIt) {
    if (reducedMotion())
        GTEST_SKIP() << "the breathing stands still under reduced motion";
    QTimer *timer = button->breathingTimer();
    const auto ticks = [&](int count) {
        for (int i = 0; i < count; ++i)
            button->breathingTick();
    };
    // Not connected: the timer keeps its pace.
    ticks(5);
    EXPECT_EQ(timer->interval(), StartButton::kBreathingFrameMs);

    store->runTime().set(0);
    QApplication::processEvents();
    ASSERT_TRUE(timer->isActive());
    for (int second = 1; second <= 3; ++second) {
        ticks(2);
        EXPECT_EQ(timer->interval(), StartButton::kBreathingFrameMs);
        ticks(1);
        EXPECT_EQ(timer->interval(), StartButton::kBreathingFrameMs + StartButton::kRunTimeWaitMs)
            << "the tick before the run time waits for it";

        // The run time draws the step: the breathing moves on as a tick
        // would move it, in the same frame as the run time's pill.
        const int msBefore = button->breathingMs();
        PaintCounter counter(button.get());
        store->runTime().set(second * 1000);
        EXPECT_EQ(button->breathingMs(), msBefore + StartButton::kBreathingFrameMs);
        QApplication::processEvents();
        EXPECT_EQ(counter.paints, 1) << "one frame for both, second " << second;
        EXPECT_TRUE(timer->isActive());
        EXPECT_EQ(timer->interval(), StartButton::kBreathingFrameMs);
    }

    // A run time that comes again at once (a loop set to a shorter
    // interval) does not take a step that is not due.
    const int msNow = button->breathingMs();
    timer->start(); // a step was just taken
    store->runTime().set(4000);
    store->runTime().set(4100);
    EXPECT_EQ(button->breathingMs(), msNow);

    // Hidden, the run time leaves the breathing where it is.
    button->hide();
    const int ms = button->breathingMs();
    store->runTime().set(9000);
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(button->breathingMs(), ms);
}

TEST_F(StartButtonTest, HiddenNoTimerRunsAndTheBreathingGoesOnWhereItStopped) {
    const bool moving = !reducedMotion();
    EXPECT_EQ(button->breathingTimer()->isActive(), moving);
    button->breathe(1500);
    const quint32 step = button->breathingStep();
    button->hide();
    EXPECT_FALSE(button->breathingTimer()->isActive());
    for (QAbstractAnimation *animation : button->findChildren<QAbstractAnimation *>())
        EXPECT_NE(animation->state(), QAbstractAnimation::Running);
    button->show();
    EXPECT_EQ(button->breathingTimer()->isActive(), moving);
    EXPECT_EQ(button->breathingStep(), step);
}

} // namespace
} // namespace tw::test
