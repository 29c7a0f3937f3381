// Window-system events, connectivity and termination signals.
#include "shell/connectivity.h"
#include "shell/route_watch.h"
#include "shell/termination_signals.h"
#include "shell/window_system_events.h"

#include "shell_test_support.h"

#include <QCoreApplication>
#include <QNetworkInformation>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <csignal>

#ifdef Q_OS_LINUX
#include <linux/netlink.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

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
    QStringList order;
    QObject::connect(&events, &WindowSystemEvents::shouldTerminate, &events,
                     [&order] { order << QStringLiteral("leave"); });
    // The message is answered only after the hold (the exit steps) returned.
    events.setSessionEndHold([&order] { order << QStringLiteral("hold"); });
    EXPECT_TRUE(events.handleWindowMessage(0x0016, 1));
    EXPECT_EQ(order, QStringList({"leave", "hold"}));
    EXPECT_TRUE(events.handleWindowMessage(0x0016, 1)); // another window of the app
    EXPECT_EQ(order.size(), 2);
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

#ifdef Q_OS_LINUX
// On Linux the kernel's route messages say when to look; the toolkit's
// network information (GIO underneath) is not loaded and nothing polls.
TEST(Connectivity, OnLinuxTheRouteMessagesReplaceTheSystemInformation) {
    Connectivity connectivity;
    int looks = 0;
    connectivity.setSnapshot([&looks] {
        ++looks;
        return QStringLiteral("eth0=10.0.0.2");
    });
    connectivity.start();
    EXPECT_EQ(connectivity.source(), Connectivity::Source::routes);
    EXPECT_EQ(looks, 1); // what the interfaces are at the start
    EXPECT_EQ(QNetworkInformation::instance(), nullptr);
    connectivity.stop();
    connectivity.start(false);
    EXPECT_EQ(connectivity.source(), Connectivity::Source::poll);
}

// Only the kernel speaks for the routes: a message another process sends to
// the watch's socket is read and dropped. Sending one needs the network
// administration right; without it there is nothing to check.
TEST(RouteWatch, AMessageFromAnotherProcessIsIgnored) {
    RouteWatch watch;
    ASSERT_TRUE(watch.open());
    ASSERT_NE(watch.port(), 0u);
    QSignalSpy changed(&watch, &RouteWatch::changed);

    const int sender = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    ASSERT_GE(sender, 0);
    sockaddr_nl target{};
    target.nl_family = AF_NETLINK;
    target.nl_pid = watch.port();
    nlmsghdr message{};
    message.nlmsg_len = sizeof message;
    message.nlmsg_type = NLMSG_NOOP;
    const ssize_t sent = ::sendto(sender, &message, sizeof message, 0,
                                  reinterpret_cast<sockaddr *>(&target), sizeof target);
    ::close(sender);
    if (sent != ssize_t(sizeof message))
        GTEST_SKIP() << "this process may not send route messages";
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 0);
    watch.close();
    EXPECT_FALSE(watch.isOpen());
}
#endif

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

// A signal caught before the reading object exists, even one the parent had
// blocked, waits and arrives once it listens.
TEST(TerminationSignals, ASignalBeforeTheUiThreadListensIsKept) {
    for (int number : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(number);
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, number);
        pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
        ASSERT_TRUE(TerminationSignals::catchEarly());
        std::raise(number);
        TerminationSignals signals_;
        QSignalSpy requested(&signals_, &TerminationSignals::terminationRequested);
        ASSERT_TRUE(signals_.install());
        EXPECT_TRUE(tw::test::waitUntil([&] { return requested.count() == 1; }));
        ASSERT_EQ(requested.count(), 1);
        EXPECT_EQ(requested[0][0].toInt(), number);
    }
}
