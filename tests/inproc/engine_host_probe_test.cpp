// The engine-hosting mode as a command-line mode of an executable: nothing
// starts it by default; asked for, it ends or keeps hosting the engine.
#include "clash/clash_core.h"

#include "inproc_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace tw {
namespace {

// Each test runs the probe as a child process, with a fresh home and assets folder passed to it
// through environment variables. start() launches it; finish() waits for its end, adds its stderr
// to errors and gives the exit code, so errors is read after finish() unless a test reads the pipe
// itself.
class EngineHostProbeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // QFile::open creates the file but not its folder, so the folder has to exist first.
        ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("profiles")));
        QFile profile(QDir(home.path()).filePath(QStringLiteral("profiles/p1.yaml")));
        ASSERT_TRUE(profile.open(QIODevice::WriteOnly));
        profile.write("proxies:\n  - {name: A, type: ss}\n");
        profile.close();
        for (const QString &name : geoDataFileNames()) {
            QFile geo(QDir(assets.path()).filePath(name));
            ASSERT_TRUE(geo.open(QIODevice::WriteOnly));
            geo.write("geo");
        }
    }

    void start(const QStringList &arguments, const QString &profileId = QStringLiteral("p1")) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TIDEWELL_PROBE_HOME"), home.path());
        env.insert(QStringLiteral("TIDEWELL_PROBE_ASSETS"), assets.path());
        env.insert(QStringLiteral("TIDEWELL_PROBE_PROFILE"), profileId);
        // The child gets its environment at launch, so this comes before start(). Building on the
        // system environment keeps what the loader and Qt may need from it.
        probe.setProcessEnvironment(env);
        probe.start(test::testBinPath(QStringLiteral("tw_engine_host_probe")), arguments);
        ASSERT_TRUE(probe.waitForStarted());
    }

    // Waits for the probe's end (the safety net only matters when it hangs).
    int finish() {
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning int can't do.
        EXPECT_TRUE(probe.waitForFinished(60000));
        errors += QString::fromUtf8(probe.readAllStandardError());
        return probe.exitCode();
    }

    QTemporaryDir home;
    QTemporaryDir assets;
    QProcess probe;
    QString errors;
};

TEST_F(EngineHostProbeTest, WithoutTheModeTheNormalPathRuns) {
    start({});
    EXPECT_EQ(finish(), 0);
    // finish() drains stderr only; QProcess still holds the stdout of the ended child.
    EXPECT_EQ(probe.readAllStandardOutput(), QByteArray("main instance\n"));
    EXPECT_FALSE(errors.contains(QStringLiteral("quick start")));
}

TEST_F(EngineHostProbeTest, WithoutAMainInstanceTheModeEnds) {
    start({QStringLiteral("--engine-host")});
    EXPECT_EQ(finish(), 0);
    // Empty output shows that the probe's main returned the mode's exit code before it reached its
    // own puts.
    EXPECT_TRUE(probe.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(errors.contains(QStringLiteral("no main instance is registered")))
        << errors.toStdString();
}

TEST_F(EngineHostProbeTest, AQuickStartThatFailsEndsWithAnError) {
    // SetUp writes p1.yaml only, so the profile id "missing" has no file behind it.
    start({QStringLiteral("--engine-host"), QStringLiteral("quick")}, QStringLiteral("missing"));
    EXPECT_EQ(finish(), 1);
    EXPECT_TRUE(errors.contains(QStringLiteral("[Client] quick start"))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("the engine did not start")));
}

TEST_F(EngineHostProbeTest, AQuickStartKeepsHostingTheEngine) {
    start({QStringLiteral("--engine-host"), QStringLiteral("quick")});
    // waitForReadyRead watches the current read channel, which is stdout by default; without this
    // line new text on stderr would not end the wait.
    probe.setReadChannel(QProcess::StandardError);
    while (!errors.contains(QStringLiteral("engine host: the engine runs"))) {
        ASSERT_TRUE(probe.state() == QProcess::Running) << errors.toStdString();
        ASSERT_TRUE(probe.waitForReadyRead(60000)) << errors.toStdString();
        // The text is gathered piece by piece, since one read may end in the middle of the awaited
        // line.
        errors += QString::fromUtf8(probe.readAllStandardError());
    }
    EXPECT_EQ(probe.state(), QProcess::Running);
    // The host keeps running by design, so the test ends it and waits, before the fixture removes
    // the folders it uses.
    probe.kill();
    probe.waitForFinished();
}

} // namespace
} // namespace tw
