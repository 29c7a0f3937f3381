// The pieces of the controller that need no engine: the guard that keeps a
// subscription from opening the engine's controller, the subscription
// address rule, and the queue that keeps configuration sends apart.
#include "controller/apply_queue.h"
#include "controller/engine_controller_guard.h"
#include "controller/subscription_address.h"

#include "profiles/profile_download.h"

#include "run_task.h"

#include <QCoreApplication>
#include <QStringEncoder>

#include <gtest/gtest.h>

using namespace tw;
using namespace tw::test;

namespace {

// Every row expects rewritten to stay false, so these are texts the guard can edit in place: what
// lies outside the removed entry, such as comments, blank lines and \r\n line ends, must come back
// byte for byte. The removed entries and the returned bytes are compared whole, so taking out a
// character too many or too few fails the row.
TEST(EngineControllerGuard, KeepsOnlyALoopbackControllerWithASecret) {
    struct Case {
        const char *what;
        QByteArray text;
        // Since empty means unchanged, a text that shrinks to nothing cannot be expressed here.
        // Each row that removes a key therefore leaves some other line behind.
        QByteArray expected; // empty: unchanged
        QStringList removed; // "key address"
    };
    const QByteArray rest = "mode: rule\nproxies: []\n";
    const QList<Case> cases = {
        {"no controller", rest, {}, {}},
        {"loopback with a secret",
         "external-controller: 127.0.0.1:9090\nsecret: s3\n" + rest,
         {},
         {}},
        {"IPv6 loopback with a secret", "external-controller: '[::1]:9090'\nsecret: s3\n", {}, {}},
        {"localhost with a secret", "external-controller: localhost:9090\nsecret: s3\n", {}, {}},
        {"an empty address is off", "external-controller: ''\n" + rest, {}, {}},
        {"a null address is off", "external-controller:\n" + rest, {}, {}},
        {"not at the top", "dns:\n  external-controller: 0.0.0.0:9090\n", {}, {}},
        {"loopback without a secret",
         "mode: rule\nexternal-controller: 127.0.0.1:9090\nproxies: []\n",
         rest,
         {"external-controller 127.0.0.1:9090"}},
        {"an empty secret",
         "external-controller: 127.0.0.1:9090\nsecret: \"\"\n",
         "secret: \"\"\n",
         {"external-controller 127.0.0.1:9090"}},
        {"every interface",
         "secret: s3\nexternal-controller: 0.0.0.0:9090\n",
         "secret: s3\n",
         {"external-controller 0.0.0.0:9090"}},
        {"the port alone",
         "secret: s3\nexternal-controller: ':9090'\n",
         "secret: s3\n",
         {"external-controller :9090"}},
        {"a public address over TLS",
         "external-controller-tls: 203.0.113.5:9443 # remote\nsecret: s3\n",
         "secret: s3\n",
         {"external-controller-tls 203.0.113.5:9443"}},
        {"both keys, comments and layout kept",
         "# my profile\nexternal-controller: 0.0.0.0:9090\n\n# rules next\n"
         "external-controller-tls: 0.0.0.0:9443\nmode:   rule\n",
         "# my profile\n\n# rules next\nmode:   rule\n",
         {"external-controller 0.0.0.0:9090", "external-controller-tls 0.0.0.0:9443"}},
        {"a quoted key",
         "\"external-controller\": 0.0.0.0:9090\n" + rest,
         rest,
         {"external-controller 0.0.0.0:9090"}},
        {"a value on the next line",
         "external-controller:\n  0.0.0.0:9090\n" + rest,
         rest,
         {"external-controller 0.0.0.0:9090"}},
        {"Windows line ends",
         "mode: rule\r\nexternal-controller: 0.0.0.0:9090\r\nipv6: false\r\n",
         "mode: rule\r\nipv6: false\r\n",
         {"external-controller 0.0.0.0:9090"}},
    };
    for (const Case &c : cases) {
        const EngineControllerGuard guard = guardEngineController(c.text);
        QStringList removed;
        for (const RemovedControllerKey &r : guard.removed)
            removed << r.key + u' ' + r.address;
        EXPECT_EQ(removed, c.removed) << c.what;
        EXPECT_EQ(guard.bytes, c.expected.isEmpty() ? c.text : c.expected) << c.what;
        EXPECT_FALSE(guard.rewritten) << c.what;
    }
}

// Here the key cannot be cut out as a plain line: it sits in a flow mapping, arrives through a
// merge key or is spelled with an escape. The guard then writes the document anew, so the test
// does not compare exact bytes but feeds the result back in and asks that nothing is left to
// remove.
TEST(EngineControllerGuard, WritesOutAgainWhatItCannotEditInPlace) {
    struct Case {
        const char *what;
        QByteArray text;
    };
    // In the last row the doubled backslash reaches YAML as \x2d, the code of the hyphen, so the
    // key reads external-controller only after unescaping.
    const QList<Case> cases = {
        {"flow style", "{external-controller: 0.0.0.0:9090, mode: rule, secret: s3}"},
        {"a merge key", "base: &b\n  external-controller: 0.0.0.0:9090\n<<: *b\nmode: rule\n"},
        // The engine resolves the merged mapping's own merge key too.
        {"a merge key in a merged mapping",
         "inner: &i\n  external-controller: 0.0.0.0:9090\nouter: &o\n  <<: *i\n  log-level: "
         "info\n<<: *o\nmode: rule\n"},
        {"an escaped key", "\"external\\x2dcontroller\": 0.0.0.0:9090\nmode: rule\n"},
    };
    for (const Case &c : cases) {
        const EngineControllerGuard guard = guardEngineController(c.text);
        ASSERT_EQ(guard.removed.size(), 1) << c.what;
        EXPECT_TRUE(guard.rewritten) << c.what;
        // What is left reads back without a top-level controller.
        const EngineControllerGuard again = guardEngineController(guard.bytes);
        // The name itself may still occur in the bytes, for example inside the anchored mapping
        // "base", where it is not at the top level. Hence the question is put to the guard and not
        // to a text search.
        EXPECT_FALSE(again.changed()) << c.what << ": " << guard.bytes.toStdString();
        EXPECT_TRUE(guard.bytes.contains("mode: rule")) << c.what;
    }
}

// Broken YAML counts as unreadable if it spells the key, or if it holds an escape, which could
// spell the key without showing its letters. Broken YAML with neither is let through, as is a
// list, which has no top-level keys.
TEST(EngineControllerGuard, TextsItCannotReadAreRefusedOnlyWhenTheyCouldAsk) {
    struct Case {
        const char *what;
        QByteArray text;
        bool unreadable;
    };
    // The last row passes its length because the text begins with a zero byte; measured as a C
    // string it would be empty.
    const QList<Case> cases = {
        {"broken YAML naming the key", "external-controller: [unclosed\n", true},
        {"broken YAML with an escape", "\"a\\x41\": [unclosed\n", true},
        {"broken YAML without the key", "mode: [unclosed\n", false},
        {"not a mapping", "- external-controller\n", false},
        {"zero bytes that spell nothing", QByteArray("\x00\xff\xfe external-controller", 24),
         false},
    };
    for (const Case &c : cases) {
        const EngineControllerGuard guard = guardEngineController(c.text);
        EXPECT_EQ(guard.unreadable, c.unreadable) << c.what;
        // changed() is false for the unreadable rows too, so a caller that asks only changed()
        // would take them for texts with nothing to remove. It has to look at unreadable as well.
        EXPECT_FALSE(guard.changed()) << c.what;
        EXPECT_EQ(guard.bytes, c.text) << c.what;
    }
}

TEST(EngineControllerGuard, ReadsEveryEncodingTheEngineReads) {
    const QString yaml = QStringLiteral("mode: rule\nexternal-controller: 0.0.0.0:9090\n");
    const auto encoded = [&](QStringConverter::Encoding encoding, bool mark) {
        // An encoder writes its mark only in front of the first text it encodes, so each call
        // makes a new one.
        QStringEncoder encoder(encoding, mark ? QStringConverter::Flag::WriteBom
                                              : QStringConverter::Flag::Default);
        // encode() returns a proxy that refers to the encoder and does its work on conversion. The
        // explicit QByteArray forces that while the local encoder still exists; with a deduced
        // return type the proxy itself would be returned.
        return QByteArray(encoder.encode(yaml));
    };
    struct Case {
        const char *what;
        QByteArray text;
    };
    const QList<Case> cases = {
        {"UTF-8 with a byte-order mark", encoded(QStringConverter::Utf8, true)},
        {"UTF-16 LE with a byte-order mark", encoded(QStringConverter::Utf16LE, true)},
        {"UTF-16 BE with a byte-order mark", encoded(QStringConverter::Utf16BE, true)},
        {"UTF-16 LE without one", encoded(QStringConverter::Utf16LE, false)},
        {"UTF-16 BE without one", encoded(QStringConverter::Utf16BE, false)},
        {"UTF-32 LE with a byte-order mark", encoded(QStringConverter::Utf32LE, true)},
    };
    for (const Case &c : cases) {
        const EngineControllerGuard guard = guardEngineController(c.text);
        ASSERT_EQ(guard.removed.size(), 1) << c.what;
        EXPECT_FALSE(guard.unreadable) << c.what;
        EXPECT_FALSE(guard.bytes.contains("external-controller")) << c.what;
        // This is the check that fixes the output encoding. In UTF-16 a zero byte stands between
        // these letters, so the plain byte sequence is found only if the guard hands back UTF-8.
        // Without it the search above would succeed on any UTF-16 text, key or no key.
        EXPECT_TRUE(guard.bytes.contains("mode: rule")) << c.what;
        EXPECT_FALSE(guardEngineController(guard.bytes).changed()) << c.what;
    }
}

TEST(EngineControllerGuard, LoopbackAddresses) {
    const QList<std::pair<QString, bool>> cases = {
        {"127.0.0.1:9090", true},
        {"127.8.0.1:9090", true},
        {"[::1]:9090", true},
        {"::1", true},
        {"LOCALHOST:1", true},
        {"localhost", true},
        {":9090", false},
        {"0.0.0.0:9090", false},
        {"[::]:9090", false},
        {"192.168.1.2:9090", false},
        {"example.com:9090", false},
        {"", false},
        {"[::1:9090", false},
    };
    for (const auto &[address, loopback] : cases)
        EXPECT_EQ(isLoopbackControllerAddress(address), loopback) << address.toStdString();
}

TEST(SubscriptionAddress, MovesOnlyAddressesOfThePanel) {
    PanelAddresses panel;
    panel.baseUrl = QStringLiteral("https://new.panel.test/api/v1");
    panel.knownHosts = {"new.panel.test", "old.panel.test"};
    struct Case {
        QString url;
        QString expected;
    };
    // The last row begins with a known host's name but is a different host, so the whole host must
    // match, not a prefix.
    const QList<Case> cases = {
        {"https://old.panel.test/api/v1/client/subscribe?token=t",
         "https://new.panel.test/api/v1/client/subscribe?token=t"},
        {"http://OLD.panel.test:8080/s?token=t", "https://new.panel.test/s?token=t"},
        {"https://third.party.test/sub?token=t", "https://third.party.test/sub?token=t"},
        {"https://old.panel.test.evil.test/sub?token=t",
         "https://old.panel.test.evil.test/sub?token=t"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(subscriptionImportAddress(c.url, panel), c.expected) << c.url.toStdString();
    EXPECT_EQ(subscriptionImportAddress("https://old.panel.test/s", PanelAddresses{}),
              "https://old.panel.test/s")
        << "nothing is known without a panel";
}

TEST(SubscriptionAddress, RefusesWhatIsNoWebAddress) {
    for (const char *bad : {"ftp://host/sub", "file:///etc/passwd", "javascript:alert(1)",
                            "host.test/sub", "", "http://"}) {
        try {
            checkSubscriptionAddress(QString::fromUtf8(bad));
            // ADD_FAILURE records the failure and goes on, so the remaining texts are still tried.
            // Only ProfileError is caught; any other exception type fails the test.
            ADD_FAILURE() << "accepted " << bad;
        } catch (const ProfileError &e) {
            EXPECT_FALSE(e.message().isEmpty());
        }
    }
    EXPECT_NO_THROW(checkSubscriptionAddress("HTTPS://host.test/sub?token=x"));
}

// A runner whose runs the test ends by hand.
struct ManualRunner {
    QList<ApplyQueue::Job> started;
    // pending[i] ends the run whose job is started[i]. The entry is a copy of the local completer,
    // and both refer to one shared state: completing the copy wakes the co_await below.
    QList<Completer<bool>> pending;
    QCoro::Task<void> run(ApplyQueue::Job job) {
        started.append(job);
        Completer<bool> done;
        pending.append(done);
        // The value is ignored, but completeError makes this throw, which ends the run as failed.
        co_await done.future();
    }
};

// The first request starts at once and stays suspended in the runner. The second opens a waiting
// run, and the third and fourth join it, which the equal pointers show: four requests, two runs.
TEST(ApplyQueue, RequestsDuringARunCollapseIntoOneMore) {
    ManualRunner runner;
    ApplyQueue queue([&runner](ApplyQueue::Job job) { return runner.run(job); });
    const auto first = queue.enqueue({.isPatch = true});
    const auto second = queue.enqueue({.isPatch = true});
    const auto third = queue.enqueue({.fullApply = true});
    const auto fourth = queue.enqueue({.isPatch = true});
    EXPECT_NE(first, second);
    EXPECT_EQ(second, third);
    EXPECT_EQ(third, fourth);
    ASSERT_EQ(runner.started.size(), 1);

    // The next run starts inside this call, so the expectations need no turn of the event loop in
    // between.
    runner.pending[0].complete(true);
    ASSERT_EQ(runner.started.size(), 2) << "one more run follows";
    EXPECT_TRUE(runner.started[1].fullApply) << "the full apply absorbs the updates";
    EXPECT_TRUE(first->done.isCompleted());
    EXPECT_FALSE(second->done.isCompleted());

    // The error belongs to the second run, so it reaches the three requests that share it and not
    // the first. A failed run still counts as finished and leaves the queue idle.
    runner.pending[1].completeError(std::make_exception_ptr(std::runtime_error("refused")));
    EXPECT_FALSE(queue.isRunning());
    EXPECT_EQ(queue.finishedRuns(), 2);
    for (const auto &run : {second, third, fourth})
        EXPECT_THROW(runTask(run->done.future()), std::runtime_error);
}

TEST(ApplyQueue, UpdatesMergeIntoAPatchOnlyWhenBothWere) {
    using Job = ApplyQueue::Job;
    // The positional values are fullApply, then isPatch. A merged job is a patch only if both
    // were, and a full apply if either was.
    EXPECT_TRUE(ApplyQueue::merged(Job{false, true}, Job{false, true}).isPatch);
    EXPECT_FALSE(ApplyQueue::merged(Job{false, true}, Job{false, false}).isPatch);
    EXPECT_FALSE(ApplyQueue::merged(Job{true, false}, Job{false, true}).isPatch);
    EXPECT_TRUE(ApplyQueue::merged(Job{false, false}, Job{true, false}).fullApply);
}

// The waiter asks again at the moment its run ends. If that request joined the run that is just
// finishing, its full apply would never be carried out.
TEST(ApplyQueue, ARequestFromAWaiterStartsAFreshRun) {
    ManualRunner runner;
    ApplyQueue queue([&runner](ApplyQueue::Job job) { return runner.run(job); });
    const auto first = queue.enqueue({});
    std::shared_ptr<ApplyQueue::Run> fromWaiter;
    // The coroutine reads its captures through the closure object, so the lambda needs a name and
    // must outlive the coroutine.
    auto waiter = [&]() -> QCoro::Task<void> {
        co_await first->done.future();
        fromWaiter = queue.enqueue({.fullApply = true});
    };
    // A QCoro task starts running when called, so the waiter is already suspended on the first run
    // before that run is completed.
    auto running = waiter();
    runner.pending[0].complete(true);
    ASSERT_TRUE(fromWaiter);
    ASSERT_EQ(runner.started.size(), 2);
    EXPECT_TRUE(runner.started[1].fullApply);
    runner.pending[1].complete(true);
    EXPECT_TRUE(fromWaiter->done.isCompleted());
}

TEST(ApplyQueue, WaitersOfAClosedQueueAreWokenWithAFailure) {
    ManualRunner runner;
    auto queue =
        std::make_unique<ApplyQueue>([&runner](ApplyQueue::Job job) { return runner.run(job); });
    queue->enqueue({});
    // The shared pointer keeps the waiting run readable after the queue is gone. Destroying the
    // queue completes it with an error, otherwise its waiter would hang.
    const auto next = queue->enqueue({});
    queue.reset();
    EXPECT_THROW(runTask(next->done.future()), std::runtime_error);
    // The runner's coroutine resumes here after its queue was destroyed, so whatever follows the
    // run must not touch the queue.
    runner.pending[0].complete(true); // the orphaned run ends quietly
}

} // namespace
