// The stand-in's load hooks seen through the app's real engine link: live
// connections whose counters move, a log flood and a request flood that
// arrive whole and end with their count, and bad values refused before
// anything starts.
#include "../clash/clash_test_support.h"

#include "clash/clash_core.h"
#include "clash/clash_service.h"
#include "engine_session.h"
#include "models/clash_runtime.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace std::chrono_literals;
using tw::ClashService;
using tw::test::awaitTask;
using tw::test::waitUntil;

namespace {

QString standinPath() {
    return QDir(qEnvironmentVariable("TIDEWELL_TEST_BIN_DIR")).filePath("TidewellCore");
}

class StandinLoadLink : public ::testing::Test {
protected:
    void TearDown() override { finish(); }

    // Ends the link and clears the hooks, so a case can start another.
    void finish() {
        if (session) {
            awaitTask(session->stop());
            session.reset();
            // The link's objects go on a later turn (deferred.h).
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        for (const QByteArray &name : hooks)
            qunsetenv(name.constData());
        hooks.clear();
    }

    void hook(const char *name, const QByteArray &value) {
        qputenv(name, value);
        hooks << name;
    }

    // The link started as the app starts it (as the benchmarks start it),
    // connected to the stand-in.
    bool start() {
        qputenv("TIDEWELL_ENGINE_PATH", standinPath().toUtf8());
        hooks << "TIDEWELL_ENGINE_PATH";
        session = std::make_unique<tw::bench::EngineSession>();
        session->service().setTimeoutOverride(5s);
        try {
            awaitTask(session->start(5s));
        } catch (const std::exception &e) {
            ADD_FAILURE() << e.what();
            return false;
        }
        core = &session->core();
        service = &session->service();
        return true;
    }

    QList<QByteArray> hooks;
    std::unique_ptr<tw::bench::EngineSession> session;
    tw::ClashCore *core = nullptr;
    ClashService *service = nullptr;
};

TEST_F(StandinLoadLink, ReportsLiveConnectionsWhoseCountersMove) {
    hook("TIDEWELL_STANDIN_CONNECTIONS", "250");
    hook("TIDEWELL_STANDIN_EVENT_INTERVAL_MS", "10");
    ASSERT_TRUE(start());
    const QList<tw::Connection> first = awaitTask(core->getConnections());
    ASSERT_EQ(first.size(), 250);
    QSet<QString> ids;
    for (const auto &c : first)
        ids.insert(c.id);
    EXPECT_EQ(ids.size(), 250);
    const auto moved = [&] {
        const QList<tw::Connection> now = awaitTask(core->getConnections());
        return now.size() == 250 && now[0].id == first[0].id &&
               now[0].upload.get<double>() > first[0].upload.get<double>() &&
               now[0].download.get<double>() > first[0].download.get<double>();
    };
    EXPECT_TRUE(waitUntil(moved, 5000));
}

// Each flood arrives whole and in order, and its closing log line, sent
// before the reply that stops it, gives the count.
TEST_F(StandinLoadLink, FloodsArriveWholeInOrderAndEndWithTheirCount) {
    struct Flood {
        const char *hook;
        const char *rate;
        std::function<void(tw::ClashCore &)> start;
        std::function<QCoro::Task<bool>(ClashService &)> stop;
        QString numbered; // the pattern of a flood event, its number captured
        QString endPrefix;
    };
    const Flood floods[] = {
        {"TIDEWELL_STANDIN_LOG_RATE", "5000", [](tw::ClashCore &c) { c.startLog(); },
         [](ClashService &s) { return s.stopLog(); },
         QStringLiteral("^log:.*\\(flood line (\\d+)\\)$"),
         QStringLiteral("log:[standin] log flood ended: ")},
        {"TIDEWELL_STANDIN_REQUEST_RATE", "2000",
         [](tw::ClashCore &c) {
             auto starting = c.startListener();
             awaitTask(starting);
         },
         [](ClashService &s) { return s.stopListener(); },
         QStringLiteral("^request:standin-request-(\\d+)$"),
         QStringLiteral("log:[standin] request flood ended: ")},
    };
    for (const Flood &flood : floods) {
        SCOPED_TRACE(flood.hook);
        hook(flood.hook, flood.rate);
        ASSERT_TRUE(start());
        tw::test::RecordingListener listener;
        tw::clashMessage().addListener(&listener);
        flood.start(*core);
        EXPECT_TRUE(waitUntil([&] { return listener.events.size() >= 100; }, 5000));
        EXPECT_TRUE(awaitTask(flood.stop(*service)));
        EXPECT_TRUE(waitUntil(
            [&] {
                return !listener.events.isEmpty() &&
                       listener.events.last().startsWith(flood.endPrefix);
            },
            5000));
        tw::clashMessage().removeListener(&listener);

        ASSERT_FALSE(listener.events.isEmpty());
        const qint64 sent =
            listener.events.last().mid(flood.endPrefix.size()).section(' ', 0, 0).toLongLong();
        const QRegularExpression numbered(flood.numbered);
        qint64 expected = 1;
        for (const QString &event : listener.events) {
            const auto match = numbered.match(event);
            if (match.hasMatch()) {
                EXPECT_EQ(match.captured(1).toLongLong(), expected++);
            }
        }
        EXPECT_GE(sent, 100);
        EXPECT_EQ(expected - 1, sent);
        finish();
    }
}

TEST(StandinLoadHooks, BadValuesStopTheStandinWithAMessage) {
    const std::pair<const char *, const char *> refused[] = {
        {"TIDEWELL_STANDIN_CONNECTIONS", "lots"}, {"TIDEWELL_STANDIN_CONNECTIONS", "-3"},
        {"TIDEWELL_STANDIN_LOG_RATE", "0"},       {"TIDEWELL_STANDIN_LOG_RATE", "1e4"},
        {"TIDEWELL_STANDIN_REQUEST_RATE", "0"},   {"TIDEWELL_STANDIN_REQUEST_RATE", "100001"},
    };
    for (const auto &[name, value] : refused) {
        QProcess standin;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(name, value);
        standin.setProcessEnvironment(env);
        // Port 1: it must stop before it tries to connect anywhere.
        standin.start(standinPath(), {"1"});
        ASSERT_TRUE(standin.waitForFinished(10000)) << name;
        EXPECT_EQ(standin.exitStatus(), QProcess::NormalExit);
        EXPECT_NE(standin.exitCode(), 0) << name << "=" << value;
        const QString err = QString::fromUtf8(standin.readAllStandardError());
        EXPECT_TRUE(err.contains(name)) << err.toStdString();
        EXPECT_TRUE(err.contains(QStringLiteral("\"%1\"").arg(value))) << err.toStdString();
    }
}

} // namespace
