// Connecting only counts when the engine starts its listeners: a stand-in
// that refuses (TIDEWELL_STANDIN_FAIL) or stays silent leaves the app
// stopped with the reason, for the awaiting caller and for the tray and hot
// keys alike; a restart whose new engine refuses disconnects.
#include "controller_fixture.h"

#include "clash/clash_handler_interface.h"
#include "clash/clash_service.h"
#include "controller/run_control.h"

#include "run_task.h"

#include <gtest/gtest.h>

using namespace tw;
using namespace tw::test;
using namespace std::chrono_literals;

namespace {

// Sets a stand-in hook for the engines started while it lives.
class StandinHook {
public:
    StandinHook(const char *name, const QByteArray &value)
        : m_name(name) {
        qputenv(m_name, value);
    }
    ~StandinHook() { qunsetenv(m_name); }
    StandinHook(const StandinHook &) = delete;
    StandinHook &operator=(const StandinHook &) = delete;

private:
    const char *m_name;
};

struct RefusalCase {
    const char *what;
    const char *hook;
    QByteArray value;
    QString reason;
};

const QList<RefusalCase> &refusals() {
    static const QList<RefusalCase> cases = {
        {"refused", "TIDEWELL_STANDIN_FAIL", "startListener", "the engine refused to start"},
        {"silent", "TIDEWELL_STANDIN_SILENT", "startListener", "the engine did not answer in time"},
    };
    return cases;
}

QString startFailure(ControllerHarness &h) {
    try {
        runTask(h.controller().updateStatus(true));
    } catch (const EngineStartError &e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

TEST(ControllerStartRefused, ConnectingFailsWithTheReasonAndStaysStopped) {
    for (const RefusalCase &c : refusals()) {
        StandinHook hook(c.hook, c.value);
        ControllerHarness h;
        h.core().clashInterface().setTimeoutOverride(200ms);
        EXPECT_EQ(startFailure(h), c.reason) << c.what;
        h.settle();
        EXPECT_EQ(h.store().runTime().get(), std::nullopt) << c.what;
        EXPECT_FALSE(h.loop().startTime().has_value()) << c.what;
        EXPECT_FALSE(h.loop().isLooping()) << c.what;
        EXPECT_TRUE(h.store().appState().traffics.list().isEmpty()) << c.what;

        // The tray's and the hot keys' toggle has no caller to tell: a message.
        h.runControl().updateStart();
        ASSERT_TRUE(h.waitFor([&] { return !h.ui.notifiers.isEmpty(); })) << c.what;
        EXPECT_EQ(h.ui.notifiers.last(), c.reason) << c.what;
        EXPECT_EQ(h.store().runTime().get(), std::nullopt) << c.what;
    }
}

TEST(ControllerStartRefused, ARestartWhoseEngineRefusesDisconnects) {
    ControllerHarness h;
    h.addCurrentProfile(smallProfile());
    runTask(h.applier().initCore());
    runTask(h.controller().updateStatus(true));
    ASSERT_TRUE(h.waitFor([&] { return h.store().runTime().get().has_value(); }));

    StandinHook hook("TIDEWELL_STANDIN_FAIL", "startListener");
    QString failure;
    try {
        runTask(h.controller().restartCore());
    } catch (const EngineStartError &e) {
        failure = QString::fromUtf8(e.what());
    }
    EXPECT_EQ(failure, QStringLiteral("the engine refused to start"));
    h.settle();
    EXPECT_EQ(h.store().runTime().get(), std::nullopt);
    EXPECT_FALSE(h.loop().startTime().has_value());
    EXPECT_FALSE(h.loop().isLooping());
    EXPECT_TRUE(h.engineMethods().contains("stopListener"));
}

} // namespace
