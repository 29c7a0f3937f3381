// The note of a set system proxy: written before setting, removed after the
// user's setting is back, and what the next start does with one left behind.
// Only the app's own setting is ever undone, and it is undone by putting
// back exactly what was there.
#include "platform/system_proxy.h"
#include "system/proxy_marker.h"
#include "system/proxy_plugin.h"

#include "run_task.h"
#include "system_fakes.h"

#include "common/completer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace tw;

namespace {

// A recording back end that also notes whether the marker existed whenever
// the system setting was written.
class WatchingBackend : public platform::RecordingProxyBackend {
public:
    explicit WatchingBackend(QString markerPath)
        : m_markerPath(std::move(markerPath)) {}
    platform::Result<> apply(const platform::SystemProxySetting &setting) override {
        markerAtApply.push_back(QFile::exists(m_markerPath));
        return RecordingProxyBackend::apply(setting);
    }
    platform::Result<> restore(const platform::SavedSystemProxy &saved) override {
        markerAtApply.push_back(QFile::exists(m_markerPath));
        return RecordingProxyBackend::restore(saved);
    }
    platform::Result<platform::SystemProxySetting> current() override {
        if (unreadable)
            return platform::Failure{"unreadable"};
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
            ASSERT_TRUE(backend->RecordingProxyBackend::apply(*inForce));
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
    const SavedProxy nothingSet{{"enabled", "0"}, {"host", ""}, {"port", "0"}, {"bypass", ""}};
    EXPECT_EQ(ProxyMarker(markerPath).read(),
              (ProxyMarkerSetting{
                  QStringLiteral("127.0.0.1"), 7890, {QStringLiteral("localhost")}, nothingSet}));

    tw::test::runTask(plugin->stopProxy());
    // The marker is removed only once the user's setting is back.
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
    const ProxyMarkerSetting noted{QStringLiteral("127.0.0.1"), 7890, {}, std::nullopt};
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
         "put back the system proxy from before an earlier run set its own (127.0.0.1:7890)"},
        {"another port since", platform::SystemProxySetting{true, "127.0.0.1", 8080, {}},
         LeftoverProxy::leftAlone, false,
         "the system proxy changed since the app set it (127.0.0.1:7890); left alone"},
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

TEST_F(ProxyMarkerTest, TheUsersOwnSettingComesBackExactly) {
    const platform::SystemProxySetting manual{true, "corp", 3128, {"intranet", "*.corp"}};
    const platform::SystemProxySetting off{false, "", 0, {}};
    struct Case {
        const char *name;
        platform::SystemProxySetting users;
        std::vector<int> ports; // the app's settings, one after another
    };
    const Case cases[] = {
        {"a manual proxy", manual, {7890}},
        {"no proxy", off, {7890}},
        {"a manual proxy, the port changed while connected", manual, {7890, 7891}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        backend->history = {c.users};
        for (int port : c.ports)
            tw::test::runTask(plugin->startProxy(port, {QStringLiteral("localhost")}));
        ASSERT_EQ(backend->history.size(), 1 + c.ports.size());
        EXPECT_EQ(backend->history.back().port, c.ports.back());
        EXPECT_EQ(tw::test::runTask(plugin->stopProxy()), true);
        EXPECT_EQ(backend->history.back(), c.users);
        EXPECT_FALSE(QFile::exists(markerPath));
    }
}

TEST_F(ProxyMarkerTest, OnlyTheAppsOwnSettingIsUndone) {
    // The user's own proxy at start and at exit, with no note: untouched.
    const platform::SystemProxySetting manual{true, "corp", 3128, {}};
    backend->history = {manual};
    EXPECT_EQ(tw::test::runTask(plugin->stopProxy()), true);
    EXPECT_EQ(backend->history.size(), 1u);

    // After a crash whose proxy someone changed since: the note is dropped,
    // and the manager's first call right after changes nothing either.
    leftBehind({QStringLiteral("127.0.0.1"), 7890, {}, std::nullopt}, manual);
    EXPECT_EQ(tw::test::runTask(plugin->clearLeftoverProxy()), LeftoverProxy::leftAlone);
    EXPECT_EQ(tw::test::runTask(plugin->stopProxy()), true);
    EXPECT_EQ(backend->history, std::vector<platform::SystemProxySetting>{manual});

    // The user set their own while the app's was in force: left alone.
    tw::test::runTask(plugin->startProxy(7890, {}));
    ASSERT_TRUE(backend->RecordingProxyBackend::apply(manual));
    const std::size_t writes = backend->history.size();
    EXPECT_EQ(tw::test::runTask(plugin->stopProxy()), true);
    EXPECT_EQ(backend->history.size(), writes);
    EXPECT_FALSE(QFile::exists(markerPath));
}

TEST_F(ProxyMarkerTest, ALeftoverNoteBringsBackTheUsersSetting) {
    const SavedProxy users{{"enabled", "1"}, {"host", "corp"}, {"port", "3128"}, {"bypass", "a;b"}};
    leftBehind({QStringLiteral("127.0.0.1"), 7890, {}, users},
               platform::SystemProxySetting{true, "127.0.0.1", 7890, {}});
    EXPECT_EQ(tw::test::runTask(plugin->clearLeftoverProxy()), LeftoverProxy::cleared);
    EXPECT_EQ(backend->history.back(),
              (platform::SystemProxySetting{true, "corp", 3128, {"a", "b"}}));
    EXPECT_FALSE(QFile::exists(markerPath));
}

TEST_F(ProxyMarkerTest, AnUnreadableSettingAtExitKeepsTheNote) {
    tw::test::runTask(plugin->startProxy(7890, {}));
    backend->unreadable = true;
    tw::test::LogCapture log;
    EXPECT_THROW(tw::test::runTask(plugin->stopProxy()), SystemError);
    EXPECT_TRUE(QFile::exists(markerPath)); // put back at the next start
    EXPECT_EQ(backend->history.size(), 1u);
}

TEST_F(ProxyMarkerTest, WithoutAMarkerOrAReadableSettingNothingIsTouched) {
    EXPECT_EQ(tw::test::runTask(plugin->clearLeftoverProxy()), LeftoverProxy::none);
    EXPECT_TRUE(backend->history.empty());

    leftBehind({QStringLiteral("127.0.0.1"), 7890, {}, std::nullopt},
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

TEST(ProxyMarkerGsettings, SavesAndPutsBackTheUsersValues) {
    tw::test::FakeCommandRunner runner;
    const std::pair<const char *, const char *> users[] = {
        {"org.gnome.system.proxy mode", "'manual'"},
        {"org.gnome.system.proxy ignore-hosts", "['localhost', '*.corp']"},
        {"org.gnome.system.proxy.http host", "'corp'"},
        {"org.gnome.system.proxy.http port", "3128"},
        {"org.gnome.system.proxy.https host", "'corp'"},
        {"org.gnome.system.proxy.https port", "3129"},
        {"org.gnome.system.proxy.socks host", "''"},
        {"org.gnome.system.proxy.socks port", "0"},
    };
    for (const auto &[name, value] : users)
        runner.script[QStringLiteral("gsettings get ") + QLatin1String(name)] = {
            0, QLatin1String(value) + QLatin1Char('\n')};
    GsettingsProxyPlatform gs(&runner);
    const std::optional<SavedProxy> saved = tw::test::runTask(gs.save());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->size(), 8);

    runner.calls.clear();
    SavedProxy withStranger = *saved;
    withStranger.insert(QStringLiteral("org.gnome.desktop.background picture-uri"), "'x'");
    tw::test::runTask(gs.restore(withStranger));
    QStringList expected;
    for (const auto &[name, value] : users)
        if (QLatin1String(name) != QLatin1String("org.gnome.system.proxy mode"))
            expected << QStringLiteral("gsettings set ") + QLatin1String(name) + QLatin1Char(' ') +
                            QLatin1String(value);
    expected.sort();
    QStringList written = runner.calls.mid(0, runner.calls.size() - 1);
    written.sort();
    EXPECT_EQ(written, expected); // every value back, nothing outside the proxy keys
    EXPECT_EQ(runner.calls.last(), "gsettings set org.gnome.system.proxy mode 'manual'");

    // A note without the mode never leaves the app's proxy switched on.
    runner.calls.clear();
    tw::test::runTask(gs.restore({}));
    EXPECT_EQ(runner.calls, QStringList{"gsettings set org.gnome.system.proxy mode 'none'"});

    runner.script[QStringLiteral("gsettings get org.gnome.system.proxy.http port")] = {1, {}};
    EXPECT_EQ(tw::test::runTask(gs.save()), std::nullopt);
}

// Each gsettings run is a process; a dozen one after the other outlast the
// exit's budget on a busy desktop, and an exit cut short left the customer's
// proxy half put back. The keys are written side by side, the mode only once
// they are all back, and a failed write leaves the mode alone (the note stays
// for the next start).
TEST(ProxyMarkerGsettings, PutsTheKeysBackSideBySideAndTheModeLast) {
    struct HeldRunner : CommandRunner {
        QCoro::Task<CommandOutput> run(QString program, QStringList arguments) override {
            const QString line = (QStringList{program} + arguments).join(QLatin1Char(' '));
            calls << line;
            Completer<CommandOutput> gate;
            held.emplace_back(line, gate);
            QCoro::Task<CommandOutput> waiting = gate.future();
            co_return co_await waiting;
        }
        // Lets every held run end, failing those whose line contains `failing`.
        void releaseAll(const QString &failing = {}) {
            auto runs = std::exchange(held, {});
            for (auto &[line, gate] : runs)
                gate.complete(
                    CommandOutput{!failing.isEmpty() && line.contains(failing) ? 1 : 0, {}});
        }
        QStringList calls;
        std::vector<std::pair<QString, Completer<CommandOutput>>> held;
    };
    SavedProxy saved;
    saved.insert(QStringLiteral("org.gnome.system.proxy mode"), QStringLiteral("'auto'"));
    saved.insert(QStringLiteral("org.gnome.system.proxy ignore-hosts"), QStringLiteral("[]"));
    for (const char *kind : {"http", "https", "socks"}) {
        const QString schema = QStringLiteral("org.gnome.system.proxy.") + QLatin1String(kind);
        saved.insert(schema + QStringLiteral(" host"), QStringLiteral("'corp'"));
        saved.insert(schema + QStringLiteral(" port"), QStringLiteral("8080"));
    }
    const QString modeBack = QStringLiteral("gsettings set org.gnome.system.proxy mode 'auto'");

    HeldRunner runner;
    GsettingsProxyPlatform gs(&runner);
    bool done = false;
    auto restore = [&]() -> QCoro::Task<void> {
        QCoro::Task<void> putting = gs.restore(saved);
        co_await putting;
        done = true;
    };
    QCoro::Task<void> restoring = restore();
    EXPECT_EQ(runner.held.size(), 7u); // every key but the mode, at once
    EXPECT_FALSE(runner.calls.contains(modeBack));
    runner.releaseAll();
    EXPECT_EQ(runner.calls.last(), modeBack);
    EXPECT_FALSE(done);
    runner.releaseAll();
    EXPECT_TRUE(done);

    HeldRunner failing;
    GsettingsProxyPlatform failingGs(&failing);
    bool threw = false;
    auto restoreFailing = [&]() -> QCoro::Task<void> {
        try {
            QCoro::Task<void> putting = failingGs.restore(saved);
            co_await putting;
        } catch (const SystemError &) {
            threw = true;
        }
    };
    QCoro::Task<void> failedRestore = restoreFailing();
    failing.releaseAll(QStringLiteral("https host"));
    EXPECT_TRUE(threw);
    EXPECT_EQ(failing.calls.size(), 7); // the mode stays the app's
    EXPECT_TRUE(failing.held.empty());
}
