// Paths, the preferences store and the single-instance lock.
#include "common/atomic_file.h"
#include "system/app_path.h"
#include "system/credential_store.h"
#include "system/dav_password.h"
#include "system/preferences.h"
#include "system/single_instance_lock.h"

#include "system_fakes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>

#include <mutex>

using namespace tw;

namespace {

AppPath windowsLikePaths(std::optional<QString> userProfile) {
    AppPath::Folders f;
    f.executableDir = QStringLiteral(R"(C:\Program Files\Tidewell)");
    f.supportDir = QStringLiteral(R"(C:\Users\a\AppData\Roaming\Tidewell)");
    f.downloadDir = QStringLiteral(R"(C:\Users\a\Downloads)");
    f.tempDir = QStringLiteral(R"(C:\Temp)");
    f.userProfile = std::move(userProfile);
    f.separator = QLatin1Char('\\');
    return AppPath(f);
}

QJsonObject readFile(const QString &path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(file.readAll()).object();
}

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(AppPathTest, WithUserProfile) {
    const AppPath p = windowsLikePaths(QStringLiteral(R"(C:\Users\a)"));
    EXPECT_EQ(p.homeDirPath(), QStringLiteral(R"(C:\Users\a\.config\mihomo)"));
    EXPECT_EQ(p.getProfilePath(QStringLiteral("p1")),
              QStringLiteral(R"(C:\Users\a\.config\mihomo\profiles\p1.yaml)"));
    EXPECT_EQ(p.getProvidersPath(QStringLiteral("p1")),
              QStringLiteral(R"(C:\Users\a\.config\mihomo\profiles\providers\p1)"));
    EXPECT_EQ(p.sharedPreferencesPath(),
              QStringLiteral(R"(C:\Users\a\AppData\Roaming\Tidewell\shared_preferences.json)"));
    EXPECT_EQ(p.lockFilePath(),
              QStringLiteral(R"(C:\Users\a\AppData\Roaming\Tidewell\Tidewell.lock)"));
    EXPECT_EQ(p.corePath(),
              QStringLiteral(R"(C:\Program Files\Tidewell\)") + AppPath::coreFileName());
    EXPECT_EQ(p.helperPath(),
              QStringLiteral(R"(C:\Program Files\Tidewell\)") + AppPath::helperFileName());
    EXPECT_EQ(p.downloadDirPath(), QStringLiteral(R"(C:\Users\a\Downloads)"));
}

TEST(AppPathTest, WithoutUserProfileTheSupportFolderIsHome) {
    const AppPath p = windowsLikePaths(std::nullopt);
    EXPECT_EQ(p.homeDirPath(), QStringLiteral(R"(C:\Users\a\AppData\Roaming\Tidewell)"));
    EXPECT_EQ(p.profilesPath(), QStringLiteral(R"(C:\Users\a\AppData\Roaming\Tidewell\profiles)"));
}

TEST(AppPathTest, SystemFoldersFollowTheEnvironment) {
    const QByteArray saved = qgetenv("USERPROFILE");
    qputenv("USERPROFILE", "/home/someone");
    EXPECT_EQ(AppPath().homeDirPath(),
              QDir::toNativeSeparators(QStringLiteral("/home/someone/.config/mihomo")));
    qunsetenv("USERPROFILE");
    const AppPath p;
    EXPECT_EQ(p.homeDirPath(), AppPath::systemFolders().supportDir);
    EXPECT_EQ(p.executableDirPath(),
              QDir::toNativeSeparators(QCoreApplication::applicationDirPath()));
    if (!saved.isNull())
        qputenv("USERPROFILE", saved);
}

class PreferencesTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    MemoryCredentialStore store;
    QString path() const { return dir.filePath(QStringLiteral("support/shared_preferences.json")); }
};

TEST_F(PreferencesTest, MissingFileOpensEmptyAndWritesCreateIt) {
    Preferences prefs(path(), &store);
    EXPECT_TRUE(tw::test::runTask(prefs.isInit()));
    EXPECT_EQ(tw::test::runTask(prefs.getString(QStringLiteral("email"))), std::nullopt);
    EXPECT_EQ(tw::test::runTask(prefs.getConfig()), std::nullopt);
    EXPECT_TRUE(
        tw::test::runTask(prefs.setString(QStringLiteral("email"), QStringLiteral("a@b.c"))));
    EXPECT_TRUE(tw::test::runTask(prefs.setBool(QStringLiteral("autoLogin"), true)));
    const QJsonObject file = readFile(path());
    EXPECT_EQ(file.value(QStringLiteral("email")).toString(), QStringLiteral("a@b.c"));
    EXPECT_EQ(file.value(QStringLiteral("autoLogin")).toBool(), true);

    Preferences reopened(path(), &store);
    EXPECT_EQ(tw::test::runTask(reopened.getString(QStringLiteral("email"))),
              QStringLiteral("a@b.c"));
    EXPECT_EQ(tw::test::runTask(reopened.getBool(QStringLiteral("autoLogin"))), true);
    // A value of the other kind reads as none.
    EXPECT_EQ(tw::test::runTask(reopened.getBool(QStringLiteral("email"))), std::nullopt);
    EXPECT_EQ(tw::test::runTask(reopened.getString(QStringLiteral("autoLogin"))), std::nullopt);
}

TEST_F(PreferencesTest, DamagedFileIsNotInitAndEveryCallFails) {
    QDir().mkpath(QFileInfo(path()).absolutePath());
    writeFile(path(), "{not json");
    Preferences prefs(path(), &store);
    EXPECT_FALSE(tw::test::runTask(prefs.isInit()));
    EXPECT_FALSE(prefs.openError().isEmpty());
    EXPECT_EQ(tw::test::runTask(prefs.getString(QStringLiteral("email"))), std::nullopt);
    EXPECT_FALSE(tw::test::runTask(prefs.setBool(QStringLiteral("autoLogin"), true)));
    EXPECT_FALSE(tw::test::runTask(prefs.saveConfig(Config{})));
    // The damaged file is left for the customer's decision.
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("{not json"));
}

TEST_F(PreferencesTest, ConfigRoundTripsUnderItsKey) {
    Preferences prefs(path(), &store);
    Config config;
    config.currentProfileId = QStringLiteral("data");
    config.profiles.append(
        Profile::normal(QStringLiteral("Sub"), QStringLiteral("https://example.com/s")));
    EXPECT_TRUE(tw::test::runTask(prefs.saveConfig(config)));
    EXPECT_TRUE(readFile(path()).value(QStringLiteral("config")).isString());
    Preferences reopened(path(), &store);
    const auto read = tw::test::runTask(reopened.getConfig());
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, config);
    // No temporary file is left beside the preferences file.
    EXPECT_EQ(QDir(QFileInfo(path()).absolutePath()).entryList(QDir::Files),
              QStringList{QStringLiteral("shared_preferences.json")});
}

TEST_F(PreferencesTest, ConfigThatDoesNotReadWholeOrInPartIsKeptAside) {
    QDir().mkpath(QFileInfo(path()).absolutePath());
    struct Case {
        QByteArray stored; // the "config" text
        std::optional<Config> read;
    };
    Config rest;
    rest.overrideDns = true;
    const Case cases[] = {
        // A wrong kind costs that setting alone; the text as it was is kept.
        {R"({"profiles":"x","overrideDns":true})", rest},
        // A profile without its update interval is left out.
        {R"({"profiles":[{"id":"x"}],"overrideDns":true})", rest},
        {"not json at all", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        QFile::remove(path() + QStringLiteral(".bak"));
        writeFile(path(), QJsonDocument(QJsonObject{{"config", QString::fromUtf8(c.stored)},
                                                    {"email", "a@b.c"}})
                              .toJson());
        Preferences prefs(path(), &store);
        EXPECT_EQ(tw::test::runTask(prefs.getConfig()), c.read);
        EXPECT_EQ(prefs.backupPath(), path() + QStringLiteral(".bak"));
        QFile kept(prefs.backupPath());
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), c.stored);
        // Reading changes nothing stored.
        EXPECT_EQ(readFile(path()).value("config").toString().toUtf8(), c.stored);
    }

    // A text that reads whole leaves no copy.
    QFile::remove(path() + QStringLiteral(".bak"));
    writeFile(path(), R"({"config":"{\"overrideDns\":true}"})");
    Preferences whole(path(), &store);
    EXPECT_EQ(tw::test::runTask(whole.getConfig()), rest);
    EXPECT_FALSE(QFile::exists(path() + QStringLiteral(".bak")));
}

TEST_F(PreferencesTest, StoredConfigThatIsNotATextIsKeptAsideToo) {
    QDir().mkpath(QFileInfo(path()).absolutePath());
    writeFile(path(), R"({"config":{"profiles":[]},"email":"a@b.c"})");
    Preferences prefs(path(), &store);
    EXPECT_EQ(tw::test::runTask(prefs.getConfig()), std::nullopt);
    QFile kept(prefs.backupPath());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray(R"({"profiles":[]})"));
    kept.close();

    writeFile(path(), R"({"config":5})");
    Preferences number(path(), &store);
    EXPECT_EQ(tw::test::runTask(number.getConfig()), std::nullopt);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("5"));
}

TEST_F(PreferencesTest, MakingTheStoreReadsNothing) {
    QDir().mkpath(QFileInfo(path()).absolutePath());
    writeFile(path(), R"({"email":"before"})");
    Preferences prefs(path(), &store);
    writeFile(path(), R"({"email":"after"})");
    EXPECT_EQ(tw::test::runTask(prefs.getString(QStringLiteral("email"))), QStringLiteral("after"));
}

TEST_F(PreferencesTest, WritesGoInOrderOffTheUiThreadAndFlushWaitsForThem) {
    std::mutex mutex;
    QList<QByteArray> written;
    QList<QThread *> threads;
    QSemaphore gate;
    Preferences prefs(path(), &store, nullptr, [&](const QString &file, const QByteArray &bytes) {
        gate.acquire();
        {
            const std::lock_guard lock(mutex);
            written << bytes;
            threads << QThread::currentThread();
        }
        return writeFileAtomically(file, bytes);
    });
    auto first = prefs.setString(QStringLiteral("email"), QStringLiteral("a@b.c"));
    auto second = prefs.setBool(QStringLiteral("autoLogin"), true);
    // Both calls came back while the writer still waits: nothing is on disk.
    EXPECT_FALSE(QFile::exists(path()));
    gate.release(2);
    prefs.flush();
    ASSERT_EQ(written.size(), 2);
    EXPECT_TRUE(written[0].contains("a@b.c"));
    EXPECT_FALSE(written[0].contains("autoLogin"));
    EXPECT_TRUE(written[1].contains("a@b.c") && written[1].contains("autoLogin"));
    for (QThread *thread : threads)
        EXPECT_NE(thread, QThread::currentThread());
    EXPECT_TRUE(tw::test::runTask(std::move(first)));
    EXPECT_TRUE(tw::test::runTask(std::move(second)));
    EXPECT_EQ(readFile(path()).value(QStringLiteral("autoLogin")).toBool(), true);
}

TEST_F(PreferencesTest, LegacyClashConfigIsReadThenCleared) {
    QDir().mkpath(QFileInfo(path()).absolutePath());
    writeFile(path(), R"({"clash_config":"{\"mixed-port\":7999}","email":"e"})");
    Preferences prefs(path(), &store);
    const auto clash = tw::test::runTask(prefs.getClashConfig());
    ASSERT_TRUE(clash.has_value());
    EXPECT_EQ(clash->mixedPort, 7999);
    tw::test::runTask(prefs.clearClashConfig());
    EXPECT_EQ(tw::test::runTask(prefs.getClashConfig()), std::nullopt);
    const QJsonObject file = readFile(path());
    EXPECT_FALSE(file.contains(QStringLiteral("clash_config")));
    EXPECT_EQ(file.value(QStringLiteral("email")).toString(), QStringLiteral("e"));

    writeFile(path(), R"({"clash_config":"[1,2"})");
    Preferences broken(path(), &store);
    EXPECT_EQ(tw::test::runTask(broken.getClashConfig()), std::nullopt);
}

TEST_F(PreferencesTest, PasswordLivesInTheCredentialStore) {
    Preferences prefs(path(), &store);
    EXPECT_TRUE(
        tw::test::runTask(prefs.setString(QStringLiteral("password"), QStringLiteral("s3cret"))));
    EXPECT_EQ(store.entry(Preferences::passwordCredentialKey()), QStringLiteral("s3cret"));
    EXPECT_FALSE(QFile::exists(path()) && readFile(path()).contains(QStringLiteral("password")));
    EXPECT_EQ(tw::test::runTask(prefs.getString(QStringLiteral("password"))),
              QStringLiteral("s3cret"));
}

TEST_F(PreferencesTest, LegacyClearTextPasswordMovesIntoTheStore) {
    QDir().mkpath(QFileInfo(path()).absolutePath());
    writeFile(path(), R"({"password":"old","email":"e"})");
    Preferences prefs(path(), &store);
    EXPECT_EQ(tw::test::runTask(prefs.getString(QStringLiteral("password"))),
              QStringLiteral("old"));
    EXPECT_EQ(store.entry(Preferences::passwordCredentialKey()), QStringLiteral("old"));
    EXPECT_FALSE(readFile(path()).contains(QStringLiteral("password")));
    EXPECT_EQ(readFile(path()).value(QStringLiteral("email")).toString(), QStringLiteral("e"));
}

TEST_F(PreferencesTest, EmptyStoredPasswordWinsOverALegacyOne) {
    QDir().mkpath(QFileInfo(path()).absolutePath());
    writeFile(path(), R"({"password":"old"})");
    Preferences prefs(path(), &store);
    EXPECT_TRUE(tw::test::runTask(prefs.setString(QStringLiteral("password"), QString())));
    EXPECT_EQ(tw::test::runTask(prefs.getString(QStringLiteral("password"))), QString());
    EXPECT_FALSE(readFile(path()).contains(QStringLiteral("password")));
}

TEST_F(PreferencesTest, RemoveDropsTheKeyAndThePasswordEntry) {
    QDir().mkpath(QFileInfo(path()).absolutePath());
    writeFile(path(), R"({"password":"old","email":"e","autoLogin":true})");
    store.setEntry(Preferences::passwordCredentialKey(), QStringLiteral("s3cret"));
    Preferences prefs(path(), &store);
    EXPECT_TRUE(tw::test::runTask(prefs.remove(QStringLiteral("password"))));
    EXPECT_EQ(store.entry(Preferences::passwordCredentialKey()), std::nullopt);
    EXPECT_EQ(store.size(), 0);
    EXPECT_EQ(tw::test::runTask(prefs.getString(QStringLiteral("password"))), std::nullopt);
    EXPECT_TRUE(tw::test::runTask(prefs.remove(QStringLiteral("email"))));
    EXPECT_TRUE(tw::test::runTask(prefs.remove(QStringLiteral("never-set"))));
    const QJsonObject file = readFile(path());
    EXPECT_FALSE(file.contains(QStringLiteral("password")));
    EXPECT_FALSE(file.contains(QStringLiteral("email")));
    EXPECT_TRUE(file.value(QStringLiteral("autoLogin")).toBool());

    // A failing store reports the failure, and still no clear-text copy stays.
    writeFile(path(), R"({"password":"old"})");
    store.setFailure(QStringLiteral("no secret service"));
    Preferences failing(path(), &store);
    EXPECT_FALSE(tw::test::runTask(failing.remove(QStringLiteral("password"))));
    EXPECT_FALSE(readFile(path()).contains(QStringLiteral("password")));
}

TEST_F(PreferencesTest, UnavailableStore) {
    QDir().mkpath(QFileInfo(path()).absolutePath());
    writeFile(path(), R"({"password":"old"})");
    store.setFailure(QStringLiteral("no secret service"));
    Preferences prefs(path(), &store);
    // Reading falls back to what an earlier version left; nothing is lost.
    EXPECT_EQ(tw::test::runTask(prefs.getString(QStringLiteral("password"))),
              QStringLiteral("old"));
    EXPECT_TRUE(readFile(path()).contains(QStringLiteral("password")));
    // Writing fails, and no clear-text copy is kept.
    EXPECT_FALSE(
        tw::test::runTask(prefs.setString(QStringLiteral("password"), QStringLiteral("new"))));
    EXPECT_FALSE(readFile(path()).contains(QStringLiteral("password")));

    Preferences noStore(dir.filePath(QStringLiteral("other.json")), nullptr);
    EXPECT_FALSE(
        tw::test::runTask(noStore.setString(QStringLiteral("password"), QStringLiteral("x"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("other.json"))));
}

TEST_F(PreferencesTest, LegacyDavPasswordLeavesTheStoredText) {
    Preferences prefs(path(), &store);
    Config config;
    config.dav = DAV{};
    config.dav->uri = QStringLiteral("https://dav.example.com");
    config.dav->user = QStringLiteral("u");
    ASSERT_TRUE(tw::test::runTask(prefs.saveConfig(config)));
    // An earlier version kept the password inside the stored text.
    QJsonObject file = readFile(path());
    QJsonObject stored =
        QJsonDocument::fromJson(file.value(QStringLiteral("config")).toString().toUtf8()).object();
    QJsonObject dav = stored.value(QStringLiteral("dav")).toObject();
    dav.insert(QStringLiteral("password"), QStringLiteral("davpw"));
    stored.insert(QStringLiteral("dav"), dav);
    file.insert(QStringLiteral("config"),
                QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact)));
    writeFile(path(), QJsonDocument(file).toJson());

    Preferences reopened(path(), &store);
    const auto read = tw::test::runTask(reopened.getConfig());
    ASSERT_TRUE(read && read->dav);
    EXPECT_EQ(read->dav->password, QStringLiteral("davpw"));
    EXPECT_EQ(store.entry(davPasswordKey()), QStringLiteral("davpw"));
    EXPECT_FALSE(readFile(path())
                     .value(QStringLiteral("config"))
                     .toString()
                     .contains(QStringLiteral("davpw")));
}

TEST_F(PreferencesTest, BackupPasswordIsSavedInTheStoreWithTheConfig) {
    Preferences prefs(path(), &store);
    Config config;
    config.dav = DAV{};
    config.dav->uri = QStringLiteral("https://dav.example.com");
    config.dav->user = QStringLiteral("u");
    config.dav->password = QStringLiteral("pw1");
    EXPECT_TRUE(tw::test::runTask(prefs.saveConfig(config)));
    EXPECT_EQ(store.entry(davPasswordKey()), QStringLiteral("pw1"));
    EXPECT_FALSE(readFile(path())
                     .value(QStringLiteral("config"))
                     .toString()
                     .contains(QStringLiteral("pw1")));

    Preferences reopened(path(), &store);
    auto read = tw::test::runTask(reopened.getConfig());
    ASSERT_TRUE(read && read->dav);
    EXPECT_EQ(read->dav->password, QStringLiteral("pw1"));

    read->dav->password = QStringLiteral("pw2");
    EXPECT_TRUE(tw::test::runTask(reopened.saveConfig(*read)));
    EXPECT_EQ(store.entry(davPasswordKey()), QStringLiteral("pw2"));

    // A store that fails makes the save fail; the rest of the file is written.
    store.setFailure(QStringLiteral("locked"));
    read->dav->password = QStringLiteral("pw3");
    read->currentProfileId = QStringLiteral("data");
    EXPECT_FALSE(tw::test::runTask(reopened.saveConfig(*read)));
    store.clearFailure();
    EXPECT_EQ(store.entry(davPasswordKey()), QStringLiteral("pw2"));
    EXPECT_TRUE(readFile(path())
                    .value(QStringLiteral("config"))
                    .toString()
                    .contains(QStringLiteral("\"data\"")));
    EXPECT_TRUE(tw::test::runTask(reopened.saveConfig(*read))); // tried again
    EXPECT_EQ(store.entry(davPasswordKey()), QStringLiteral("pw3"));

    // Without a DAV the entry goes.
    read->dav.reset();
    EXPECT_TRUE(tw::test::runTask(reopened.saveConfig(*read)));
    EXPECT_EQ(store.entry(davPasswordKey()), std::nullopt);
}

TEST_F(PreferencesTest, UnreadableStoreAtStartIsNotOverwrittenBySaving) {
    {
        Preferences prefs(path(), &store);
        Config config;
        config.dav = DAV{};
        config.dav->uri = QStringLiteral("https://dav.example.com");
        config.dav->user = QStringLiteral("u");
        config.dav->password = QStringLiteral("kept");
        ASSERT_TRUE(tw::test::runTask(prefs.saveConfig(config)));
    }
    store.setFailure(QStringLiteral("locked"));
    Preferences prefs(path(), &store);
    const auto read = tw::test::runTask(prefs.getConfig());
    ASSERT_TRUE(read && read->dav);
    EXPECT_EQ(read->dav->password, QString()); // unknown this session
    store.clearFailure();
    EXPECT_TRUE(tw::test::runTask(prefs.saveConfig(*read)));
    EXPECT_EQ(store.entry(davPasswordKey()), QStringLiteral("kept"));

    // A fresh store that never read a configuration leaves a foreign entry.
    Preferences fresh(dir.filePath(QStringLiteral("fresh.json")), &store);
    EXPECT_TRUE(tw::test::runTask(fresh.saveConfig(Config{})));
    EXPECT_EQ(store.entry(davPasswordKey()), QStringLiteral("kept"));
}

TEST(SingleInstanceLockTest, SecondProcessStopsAtTheLock) {
    QTemporaryDir dir;
    const QString lockPath = dir.filePath(QStringLiteral("not/yet/there/Tidewell.lock"));
    const QString probe =
        qEnvironmentVariable("TIDEWELL_TEST_BIN_DIR") + QStringLiteral("/tw_system_lock_probe");
    ASSERT_TRUE(QFile::exists(probe)) << probe.toStdString();
    {
        SingleInstanceLock lock;
        ASSERT_TRUE(lock.acquire(lockPath)); // the folder is made on first run
        EXPECT_TRUE(lock.acquire(lockPath));
        EXPECT_EQ(QProcess::execute(probe, {lockPath}), 3);
    }
    EXPECT_EQ(QProcess::execute(probe, {lockPath}), 0);
}
