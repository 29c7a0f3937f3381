// Window-system events, connectivity and termination signals.
#include "shell/connectivity.h"
#include "shell/termination_signals.h"
#include "shell/window_system_events.h"

#include "shell_test_support.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <csignal>

using namespace tw;
using Message = WindowSystemEvents::Message;

TEST(WindowSystemEvents, WhatAWindowMessageMeans) {
    constexpr unsigned kTaskbarCreated = 0xC123;
    struct Case {
        unsigned message;
        quintptr wParam;
        Message meaning;
    };
    const Case cases[] = {
        {kTaskbarCreated, 0, Message::taskbarCreated},
        {0x0016, 1, Message::endSession}, // WM_ENDSESSION, the session ends
        {0x0016, 0, Message::none},       // WM_ENDSESSION, the end was called off
        {0x0011, 0, Message::none},       // WM_QUERYENDSESSION only asks
        {0x0010, 0, Message::none},       // WM_CLOSE is the window's
        {0xC124, 0, Message::none},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WindowSystemEvents::classify(c.message, c.wParam, kTaskbarCreated), c.meaning)
            << std::hex << c.message;
    // Before "TaskbarCreated" is registered, no message means it.
    EXPECT_EQ(WindowSystemEvents::classify(0, 0, 0), Message::none);
}

TEST(WindowSystemEvents, TheSessionsEndAsksTheAppToLeaveOnce) {
    WindowSystemEvents events;
    QSignalSpy terminate(&events, &WindowSystemEvents::shouldTerminate);
    EXPECT_TRUE(events.handleWindowMessage(0x0016, 1));
    EXPECT_TRUE(events.handleWindowMessage(0x0016, 1)); // another window of the app
    EXPECT_EQ(terminate.count(), 1);
    EXPECT_FALSE(events.handleWindowMessage(0x0010, 0));
}

TEST(Connectivity, ThePollReportsOnlyAChange) {
    Connectivity connectivity;
    QString interfaces = QStringLiteral("eth0=10.0.0.2");
    connectivity.setSnapshot([&] { return interfaces; });
    connectivity.start(false);
    EXPECT_EQ(connectivity.source(), Connectivity::Source::poll);
    QSignalSpy changed(&connectivity, &Connectivity::changed);
    connectivity.poll();
    EXPECT_EQ(changed.count(), 0);
    interfaces = QStringLiteral("eth0=10.0.0.2;wlan0=192.168.1.5");
    connectivity.poll();
    connectivity.poll();
    EXPECT_EQ(changed.count(), 1);
    interfaces = QString();
    connectivity.poll();
    EXPECT_EQ(changed.count(), 2);
    connectivity.stop();
    EXPECT_FALSE(connectivity.running());
}

TEST(Connectivity, TheInterfaceSnapshotIsStable) {
    EXPECT_EQ(Connectivity::interfaceSnapshot(), Connectivity::interfaceSnapshot());
}

TEST(TerminationSignals, ASignalArrivesOnTheUiThread) {
    TerminationSignals signals_;
    ASSERT_TRUE(signals_.install());
    QSignalSpy requested(&signals_, &TerminationSignals::terminationRequested);
    std::raise(SIGHUP);
    std::raise(SIGTERM);
    EXPECT_TRUE(tw::test::waitUntil([&] { return requested.count() == 2; }));
    ASSERT_EQ(requested.count(), 2);
    EXPECT_EQ(requested[0][0].toInt(), SIGHUP);
    EXPECT_EQ(requested[1][0].toInt(), SIGTERM);
}
