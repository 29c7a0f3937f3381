// The system-proxy plug-in over its platform implementations.
#include "platform/system_proxy.h"
#include "system/proxy_plugin.h"

#include "system_fakes.h"

#include <gtest/gtest.h>

using namespace tw;
using tw::test::FakeCommandRunner;

// The recording back end keeps each write in its history, so a start followed by a stop must leave
// exactly two entries: the loopback setting with its bypass list, then a disabled one.
TEST(ProxyPluginTest, SetsLoopbackAndPortWithBypassThenClears) {
    auto backend = std::make_unique<platform::RecordingProxyBackend>();
    // Taken before the move below: the plug-in ends up owning the back end, so this pointer is
    // good only while the plug-in lives.
    auto *recorded = backend.get();
    ProxyPlugin plugin(
        std::make_unique<BackendProxyPlatform>(std::move(backend), QStringLiteral("recording")));
    EXPECT_EQ(tw::test::runTask(plugin.startProxy(
                  7890, {QStringLiteral("localhost"), QStringLiteral("*.local")})),
              true);
    EXPECT_EQ(tw::test::runTask(plugin.stopProxy()), true);
    ASSERT_EQ(recorded->history.size(), 2u);
    EXPECT_EQ(recorded->history[0],
              (platform::SystemProxySetting{true, "127.0.0.1", 7890, {"localhost", "*.local"}}));
    EXPECT_FALSE(recorded->history[1].enabled);
}

TEST(ProxyPluginTest, PlatformFailureReachesTheCaller) {
    // Each operation fails with the same text, so the outcome does not depend on which one the
    // plug-in calls first.
    class Refusing : public platform::SystemProxyBackend {
    public:
        platform::Result<> apply(const platform::SystemProxySetting &) override {
            return platform::Failure{"access denied"};
        }
        platform::Result<platform::SystemProxySetting> current() override {
            return platform::Failure{"access denied"};
        }
        platform::Result<platform::SavedSystemProxy> save() override {
            return platform::Failure{"access denied"};
        }
        platform::Result<> restore(const platform::SavedSystemProxy &) override {
            return platform::Failure{"access denied"};
        }
    };
    ProxyPlugin plugin(std::make_unique<BackendProxyPlatform>(std::make_unique<Refusing>(),
                                                              QStringLiteral("refusing")));
    tw::test::LogCapture log;
    EXPECT_THROW(tw::test::runTask(plugin.startProxy(7890, {})), SystemError);
    // A stop throws too, even though no start succeeded before it, so callers must be ready for a
    // failure here as well.
    EXPECT_THROW(tw::test::runTask(plugin.stopProxy()), SystemError);
    EXPECT_THROW(tw::test::runTask(plugin.startProxy(0, {})), SystemError);
    // The back end's own words survive in the log, behind the name of the call that failed.
    EXPECT_TRUE(log.contains(QStringLiteral("startProxy error: StartProxy: access denied")));
}

TEST(ProxyPluginTest, DesktopSettingsThroughGsettings) {
    FakeCommandRunner runner;
    GsettingsProxyPlatform gs(&runner);
    EXPECT_EQ(tw::test::runTask(
                  gs.startProxy(7890, {QStringLiteral("localhost"), QStringLiteral("it's")})),
              true);
    // The list comparison also checks order: the mode comes last, so the desktop switches to
    // manual only once hosts, ports and bypass list are in place. Text values are quoted for
    // gsettings, with an inner quote escaped: it's becomes 'it\'s'.
    EXPECT_EQ(
        runner.calls,
        (QStringList{
            QStringLiteral("gsettings set org.gnome.system.proxy.http host '127.0.0.1'"),
            QStringLiteral("gsettings set org.gnome.system.proxy.http port 7890"),
            QStringLiteral("gsettings set org.gnome.system.proxy.https host '127.0.0.1'"),
            QStringLiteral("gsettings set org.gnome.system.proxy.https port 7890"),
            QStringLiteral("gsettings set org.gnome.system.proxy.socks host '127.0.0.1'"),
            QStringLiteral("gsettings set org.gnome.system.proxy.socks port 7890"),
            QStringLiteral(
                R"(gsettings set org.gnome.system.proxy ignore-hosts ['localhost', 'it\'s'])"),
            QStringLiteral("gsettings set org.gnome.system.proxy mode 'manual'"),
        }));
    runner.calls.clear();
    EXPECT_EQ(tw::test::runTask(gs.stopProxy()), true);
    // Stopping writes the mode alone; the host and port keys keep their values.
    EXPECT_EQ(runner.calls,
              QStringList{QStringLiteral("gsettings set org.gnome.system.proxy mode 'none'")});

    // The key is the whole command line, and the 1 is its exit code, which must surface as a
    // SystemError.
    runner.script[QStringLiteral("gsettings set org.gnome.system.proxy mode 'none'")] = {1, {}};
    EXPECT_THROW(tw::test::runTask(gs.stopProxy()), SystemError);
}
