// Message ports on their own: delivery on the event loop in arrival order,
// posts from other threads, one-shot ports, closed and unknown ports, names.
#include "inproc/message_port.h"
#include "inproc/port_registry.h"

#include "clash_test_support.h"
#include "inproc_test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <memory>
#include <thread>
#include <vector>

namespace tw {
namespace {

using test::ConsoleCapture;
using test::waitUntil;

// Collects what a port delivers, with the thread it was delivered on.
struct Inbox {
    // The connection holds `this` and has no context object, so the inbox must stay alive for as
    // long as its port can deliver. A message that isn't text has to be a SendPort, or std::get
    // throws.
    explicit Inbox(ReceivePort &port) {
        QObject::connect(&port, &ReceivePort::received, [this](const PortMessage &message) {
            // Once false it stays false, so a single delivery on another thread is enough to show
            // up at the end.
            onMainThread = onMainThread && QThread::currentThread() == qApp->thread();
            if (const QString *text = portText(message))
                texts << *text;
            else
                ports << std::get<SendPort>(message);
        });
    }
    QStringList texts;
    QList<SendPort> ports;
    bool onMainThread = true;
};

// Two of the posts go through a SendPort and one through the registry by id; both ways have to
// feed the same queue for the order to hold.
TEST(PortTest, DeliversOnTheEventLoopInArrivalOrder) {
    PortRegistry registry;
    ReceivePort port(registry);
    Inbox inbox(port);
    EXPECT_TRUE(port.sendPort().send(QStringLiteral("one")));
    EXPECT_TRUE(registry.post(port.id(), QStringLiteral("two")));
    port.sendPort().send(QStringLiteral("three"));
    // Never inside the post: the poster may hold locks or be another thread.
    EXPECT_TRUE(inbox.texts.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return inbox.texts.size() == 3; }));
    EXPECT_EQ(inbox.texts, QStringList({"one", "two", "three"}));
    // A later post after the first batch was delivered still arrives.
    port.sendPort().send(QStringLiteral("four"));
    ASSERT_TRUE(waitUntil([&] { return inbox.texts.size() == 4; }));
    EXPECT_EQ(inbox.texts.last(), QStringLiteral("four"));
}

// Only the order within each thread is promised. "0:0", "3:0", "0:1" is a valid arrival; "0:1"
// ahead of "0:0" is not.
TEST(PortTest, PostsFromOtherThreadsKeepEachThreadsOrder) {
    PortRegistry registry;
    ReceivePort port(registry);
    Inbox inbox(port);
    constexpr int kThreads = 6;
    constexpr int kEach = 300;
    std::vector<std::thread> posters;
    // The threads copy this address and never touch the ReceivePort, which belongs to the main
    // thread.
    const SendPort address = port.sendPort();
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back([address, t] {
            for (int n = 0; n < kEach; ++n)
                address.send(QStringLiteral("%1:%2").arg(t).arg(n));
        });
    // After the joins all 6 * 300 = 1800 posts have been made, so the wait below covers delivery
    // alone.
    for (auto &poster : posters)
        poster.join();
    ASSERT_TRUE(waitUntil([&] { return inbox.texts.size() == kThreads * kEach; }));
    EXPECT_TRUE(inbox.onMainThread);
    // Holds, for each thread, the number its next text should carry.
    std::vector<int> next(kThreads, 0);
    for (const QString &text : inbox.texts) {
        const auto parts = text.split(u':');
        const int thread = parts[0].toInt();
        EXPECT_EQ(parts[1].toInt(), next[thread]) << text.toStdString();
        // Continues from the number that came, not the expected one, so a gap fails once: after 4,
        // a 6 fails against 5, and then 7 is expected and passes.
        next[thread] = parts[1].toInt() + 1;
    }
}

// Both texts are posted before the loop runs, so the second is already waiting when the first
// delivery closes the port.
TEST(PortTest, AOneShotPortTakesTheFirstMessageOnly) {
    ConsoleCapture console;
    PortRegistry registry;
    ReceivePort port(registry, ReceivePort::Mode::oneShot);
    Inbox inbox(port);
    port.sendPort().send(QStringLiteral("first"));
    port.sendPort().send(QStringLiteral("second"));
    ASSERT_TRUE(waitUntil([&] { return port.isClosed(); }));
    // Another turn of the loop, in which a wrongly kept "second" would show up.
    QCoreApplication::processEvents();
    EXPECT_EQ(inbox.texts, QStringList({"first"}));
    EXPECT_FALSE(registry.isOpen(port.id()));
    // Later answers are dropped; the port's drops are logged once in all.
    EXPECT_FALSE(port.sendPort().send(QStringLiteral("third")));
    EXPECT_FALSE(port.sendPort().send(QStringLiteral("fourth")));
    QCoreApplication::processEvents();
    EXPECT_EQ(inbox.texts.size(), 1);
    // Three texts were dropped by now, "second", "third" and "fourth", and they share one log
    // line.
    EXPECT_EQ(console.count(QStringLiteral("Port %1 is closed").arg(port.id())), 1);
}

// An address can outlive its port: sending to it then gives false. An id that was once open and
// one that never was get different log lines, each printed once however often it is posted to.
TEST(PortTest, ClosedAndUnknownPortsDropAndLogOnce) {
    ConsoleCapture console;
    PortRegistry registry;
    auto port = std::make_unique<ReceivePort>(registry);
    const SendPort address = port->sendPort();
    port.reset();
    EXPECT_FALSE(address.send(QStringLiteral("late")));
    EXPECT_FALSE(address.send(QStringLiteral("later")));
    EXPECT_FALSE(registry.post(424242, QStringLiteral("nowhere")));
    EXPECT_FALSE(registry.post(424242, QStringLiteral("nowhere again")));
    EXPECT_FALSE(SendPort().send(QStringLiteral("no address")));
    EXPECT_EQ(console.count(QStringLiteral("Port %1 is closed").arg(address.id())), 1);
    EXPECT_EQ(console.count(QStringLiteral("There is no port 424242")), 1);
}

// One port is closed but still exists, the other is destroyed; in both cases the waiting text is
// dropped and logged under that port's id.
TEST(PortTest, AClosedOrDestroyedPortGetsNothingThatWasWaiting) {
    ConsoleCapture console;
    PortRegistry registry;
    ReceivePort kept(registry);
    Inbox keptInbox(kept);
    auto closing = std::make_unique<ReceivePort>(registry);
    Inbox closingInbox(*closing);
    auto destroyed = std::make_unique<ReceivePort>(registry);
    closing->sendPort().send(QStringLiteral("waits"));
    destroyed->sendPort().send(QStringLiteral("waits too"));
    // Posted last, so by the time it arrives the loop has had its chance to deliver the earlier
    // texts to the other two ports.
    kept.sendPort().send(QStringLiteral("arrives"));
    closing->close();
    // Read now, because the port is gone by the time the log is checked.
    const PortId destroyedId = destroyed->id();
    destroyed.reset();
    ASSERT_TRUE(waitUntil([&] { return keptInbox.texts.size() == 1; }));
    EXPECT_TRUE(closingInbox.texts.isEmpty());
    EXPECT_EQ(console.count(QStringLiteral("Port %1 is closed").arg(closing->id())), 1);
    EXPECT_EQ(console.count(QStringLiteral("Port %1 is closed").arg(destroyedId)), 1);
}

// The port is deleted inside its own signal while "b" and "c" still wait, so after emitting, the
// delivery must not touch the port again without knowing that it still exists.
TEST(PortTest, AListenerMayDeleteItsPortWhileMessagesWait) {
    PortRegistry registry;
    // A raw pointer, because the listener does the deleting; a smart pointer here would delete the
    // port a second time.
    auto *port = new ReceivePort(registry);
    QStringList seen;
    QObject::connect(port, &ReceivePort::received, [&seen, port](const PortMessage &message) {
        seen << *portText(message);
        delete port;
    });
    // Taken before the loop runs: afterwards `port` dangles, and only the address and the registry
    // can be asked.
    const SendPort address = port->sendPort();
    address.send(QStringLiteral("a"));
    address.send(QStringLiteral("b"));
    address.send(QStringLiteral("c"));
    ASSERT_TRUE(waitUntil([&] { return !registry.isOpen(address.id()); }));
    // Gives "b" and "c" a turn in which they would arrive if they had outlived the port.
    QCoreApplication::processEvents();
    EXPECT_EQ(seen, QStringList({"a"}));
}

// A SendPort can itself be a message, which is how one side hands the other an address to answer
// to. The copy that arrives compares equal to the one sent.
TEST(PortTest, PortsTravelThroughPortsAndNamesFindThem) {
    PortRegistry registry;
    ReceivePort main(registry);
    ReceivePort other(registry);
    Inbox inbox(main);
    EXPECT_NE(main.id(), other.id());
    main.sendPort().send(other.sendPort());
    ASSERT_TRUE(waitUntil([&] { return inbox.ports.size() == 1; }));
    EXPECT_EQ(inbox.ports.first(), other.sendPort());

    EXPECT_FALSE(registry.lookupPortByName(QStringLiteral("main")).has_value());
    EXPECT_TRUE(registry.registerPortWithName(main.sendPort(), QStringLiteral("main")));
    // A taken name is refused, not replaced: the lookup below still finds the first port. To move
    // a name to another port, its mapping has to be removed first.
    EXPECT_FALSE(registry.registerPortWithName(other.sendPort(), QStringLiteral("main")));
    EXPECT_EQ(registry.lookupPortByName(QStringLiteral("main")), main.sendPort());
    EXPECT_TRUE(registry.removePortNameMapping(QStringLiteral("main")));
    // The second removal finds no mapping and reports that with false.
    EXPECT_FALSE(registry.removePortNameMapping(QStringLiteral("main")));
    EXPECT_FALSE(registry.lookupPortByName(QStringLiteral("main")).has_value());
}

} // namespace
} // namespace tw
