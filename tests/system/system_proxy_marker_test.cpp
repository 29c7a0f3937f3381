// The note of a set system proxy: written before setting, removed after
// clearing, and what the next start does with one left behind.
#include "platform/system_proxy.h"
#include "system/proxy_marker.h"
#include "system/proxy_plugin.h"

#include "run_task.h"
#include "system_fakes.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tw;

namespace {

// A recording back end that also notes whether the marker existed whenever
// the system setting was written.
class WatchingBackend : public platform::RecordingProxyBackend {
public:
    explicit WatchingBackend(QString markerPath)
        : m_markerPath(std::move(markerPath)) {}
    bool apply(const platform::SystemProxySetting &setting, std::string &error) override {
        markerAtApply.push_back(QFile::exists(m_markerPath));
        return RecordingProxyBackend::apply(setting, error);
    }
    std::optional<platform::SystemProxySetting> current() override {
        if (unreadable)
            return std::nullopt;
        return RecordingProxyBackend::current();
    }
    std::vector<bool> markerAtApply;
    bool unreadable = false;

private:
    QString m_markerPath;
};

class ProxyMarkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        markerPath = dir.filePath(QStringLiteral("support/system_proxy.json"));
        auto owned = std::make_unique<WatchingBackend>(markerPath);
        backend = owned.get();
        plugin = std::make_unique<ProxyPlugin>(
            std::make_unique<BackendProxyPlatform>(std::move(owned), QStringLiteral("recording")));
        plugin->setMarkerPath(markerPath);
    }

    // What an earlier run left: its marker and, maybe, the setting in force.
    void leftBehind(const ProxyMarkerSetting &noted,
                    std::optional<platform::SystemProxySetting> inForce) {
        ASSERT_EQ(ProxyMarker(markerPath).write(noted), QString());
        if (inForce) {
            std::string error;
            backend->RecordingProxyBackend::apply(*inForce, error);
        }
        backend->history.clear();
        backend->markerAtApply.clear();
        if (inForce)
            backend->history.push_back(*inForce);
    }

    QTemporaryDir dir;
    QString markerPath;
    WatchingBackend *backend = nullptr;
    std::unique_ptr<ProxyPlugin> plugin;
};

} // namespace

TEST_F(ProxyMarkerTest, TheMarkerExistsWhileTheProxyIsSet) {
    tw::test::runTask(plugin->startProxy(7890, {QStringLiteral("localhost")}));
    EXPECT_EQ(backend->markerAtApply, std::vector<bool>{true});
    EXPECT_EQ(
        ProxyMarker(markerPath).read(),
        (ProxyMarkerSetting{QStringLiteral("127.0.0.1"), 7890, {QStringLiteral("localhost")}}));

    tw::test::runTask(plugin->stopProxy());
    // The marker is removed only once the setting is cleared.
    EXPECT_EQ(backend->markerAtApply, (std::vector<bool>{true, true}));
    EXPECT_FALSE(QFile::exists(markerPath));
}

TEST_F(ProxyMarkerTest, CallsMadeTogetherTakeEffectInTheirOrder) {
    // The proxy manager does not await its calls: a stop made right after a
    // start must still end with the proxy cleared and no marker.
    auto start = plugin->startProxy(7890, {});
    auto stop = plugin->stopProxy();
    tw::test::runTask(std::move(stop));
    tw::test::runTask(std::move(start));
    ASSERT_EQ(backend->history.size(), 2u);
    EXPECT_TRUE(backend->history[0].enabled);
    EXPECT_FALSE(backend->history[1].enabled);
    EXPECT_FALSE(QFile::exists(markerPath));
}

TEST_F(ProxyMarkerTest, ALeftoverIsClearedOnlyWhileItsSettingIsInForce) {
    const ProxyMarkerSetting noted{QStringLiteral("127.0.0.1"), 7890, {}};
    struct Case {
        const char *name;
        std::optional<platform::SystemProxySetting> inForce;
        LeftoverProxy outcome;
        bool clearsTheProxy;
        const char *log;
    };
    const Case cases[] = {
        {"still in force", platform::SystemProxySetting{true, "127.0.0.1", 7890, {"x"}},
         LeftoverProxy::cleared, true,
         "cleared the system proxy an earlier run left set (127.0.0.1:7890)"},
        {"another port since", platform::SystemProxySetting{true, "127.0.0.1", 8080, {}},
         LeftoverProxy::leftAlone, false, "the system proxy changed since an earlier run set it"},
        {"another host since", platform::SystemProxySetting{true, "10.0.0.2", 7890, {}},
         LeftoverProxy::leftAlone, false, "left alone"},
        {"switched off since", platform::SystemProxySetting{false, "127.0.0.1", 7890, {}},
         LeftoverProxy::leftAlone, false, "left alone"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        leftBehind(noted, c.inForce);
        tw::test::LogCapture log;
        EXPECT_EQ(tw::test::runTask(plugin->clearLeftoverProxy()), c.outcome);
        EXPECT_EQ(backend->history.size(), c.clearsTheProxy ? 2u : 1u);
        if (c.clearsTheProxy) {
            EXPECT_FALSE(backend->history.back().enabled);
        }
        EXPECT_FALSE(QFile::exists(markerPath));
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.log))) << log.lines.join('\n').toStdString();
    }
}

TEST_F(ProxyMarkerTest, WithoutAMarkerOrAReadableSettingNothingIsTouched) {
    EXPECT_EQ(tw::test::runTask(plugin->clearLeftoverProxy()), LeftoverProxy::none);
    EXPECT_TRUE(backend->history.empty());

    leftBehind({QStringLiteral("127.0.0.1"), 7890, {}},
               platform::SystemProxySetting{true, "127.0.0.1", 7890, {}});
    backend->unreadable = true;
    EXPECT_EQ(tw::test::runTask(plugin->clearLeftoverProxy()), LeftoverProxy::unknown);
    EXPECT_EQ(backend->history.size(), 1u);
    EXPECT_TRUE(QFile::exists(markerPath)); // checked again at the next start
}

TEST_F(ProxyMarkerTest, AnUnreadableMarkerCountsAsAnotherSetting) {
    leftBehind({}, platform::SystemProxySetting{true, "127.0.0.1", 7890, {}});
    QFile file(markerPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("{not json");
    file.close();
    EXPECT_EQ(tw::test::runTask(plugin->clearLeftoverProxy()), LeftoverProxy::leftAlone);
    EXPECT_EQ(backend->history.size(), 1u);
}

TEST(ProxyMarkerGsettings, ReadsTheDesktopSetting) {
    tw::test::FakeCommandRunner runner;
    runner.script[QStringLiteral("gsettings get org.gnome.system.proxy mode")] = {0, "'manual'\n"};
    runner.script[QStringLiteral("gsettings get org.gnome.system.proxy.http host")] = {
        0, "'127.0.0.1'\n"};
    runner.script[QStringLiteral("gsettings get org.gnome.system.proxy.http port")] = {0, "7890\n"};
    GsettingsProxyPlatform gs(&runner);
    const auto now = tw::test::runTask(gs.current());
    ASSERT_TRUE(now);
    EXPECT_TRUE(now->enabled);
    EXPECT_EQ(now->host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(now->port, 7890);

    runner.script[QStringLiteral("gsettings get org.gnome.system.proxy mode")] = {1, {}};
    EXPECT_EQ(tw::test::runTask(gs.current()), std::nullopt);
}
