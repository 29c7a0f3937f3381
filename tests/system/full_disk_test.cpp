// Every kind of file the app writes, on a disk that refuses the bytes for
// real: a small tmpfs filled to the brim, and a folder mounted read-only over
// itself. The old file stays byte for byte, no temporary file is left beside
// it, the reason reaches the caller (and the log), and the next write after
// room is made succeeds.
//
// run_on_small_disk.sh mounts the tmpfs in a private mount namespace and
// names it in TIDEWELL_SMALL_DISK; without it every case is skipped, saying
// why.
#include "common/atomic_file.h"
#include "log/common_print.h"
#include "log_capture.h"
#include "models/profile_files.h"
#include "process_wide_environment.h"
#include "run_task.h"
#include "system/preferences.h"
#include "system/proxy_marker.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/mount.h>
#include <unistd.h>

namespace tw {
namespace {

const auto *const kFullDiskTestEnvironment =
    ::testing::AddGlobalTestEnvironment(new test::ProcessWideEnvironment<CommonPrint>);

QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writePlain(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Every file in the folder, hidden ones too: a temporary left behind shows.
QStringList filesIn(const QString &folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A case's own folder on the small disk, and the ways to make it refuse.
class SmallDiskTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString disk = qEnvironmentVariable("TIDEWELL_SMALL_DISK");
        if (disk.isEmpty())
            GTEST_SKIP() << "no small disk: run through tests/system/run_on_small_disk.sh, "
                            "which mounts one (as root)";
        m_disk = disk;
        m_folder = QDir(disk).filePath(QStringLiteral("case"));
        ASSERT_TRUE(QDir().mkpath(m_folder));
    }
    void TearDown() override {
        if (m_disk.isEmpty())
            return;
        makeWritable();
        makeRoom();
        QDir(m_folder).removeRecursively();
    }

    QString folder() const { return m_folder; }
    QString path(const QString &name) const { return QDir(m_folder).filePath(name); }

    // Takes every free byte of the disk into a file of its own, so the next
    // write fails with the kernel's "No space left on device".
    void fill() {
        const QByteArray filler = QDir(m_disk).filePath(QStringLiteral("filler")).toLocal8Bit();
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        ASSERT_GE(fd, 0) << qPrintable(qt_error_string(errno));
        const QByteArray block(4096, 'f');
        for (const qsizetype size : {qsizetype(4096), qsizetype(1)})
            while (::write(fd, block.constData(), size) > 0) {
            }
        const int error = errno;
        ::close(fd);
        ASSERT_EQ(error, ENOSPC) << qPrintable(qt_error_string(error));
    }
    void makeRoom() { QFile::remove(QDir(m_disk).filePath(QStringLiteral("filler"))); }

    // The case's folder mounted read-only over itself.
    void makeReadOnly() {
        const QByteArray at = m_folder.toLocal8Bit();
        ASSERT_EQ(::mount(at.constData(), at.constData(), nullptr, MS_BIND, nullptr), 0)
            << qPrintable(qt_error_string(errno));
        m_readOnly = true;
        ASSERT_EQ(
            ::mount(nullptr, at.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0)
            << qPrintable(qt_error_string(errno));
    }
    void makeWritable() {
        if (m_readOnly) {
            EXPECT_EQ(::umount2(m_folder.toLocal8Bit().constData(), 0), 0)
                << qPrintable(qt_error_string(errno));
        }
        m_readOnly = false;
    }

    // Applies a refusal by name, and lifts it.
    void refuse(const QString &how) {
        if (how == u"full")
            fill();
        else
            makeReadOnly();
    }
    void lift() {
        makeWritable();
        makeRoom();
    }

private:
    QString m_disk;
    QString m_folder;
    bool m_readOnly = false;
};

const QString kNoSpace = qt_error_string(ENOSPC);
const QString kReadOnly = qt_error_string(EROFS);

TEST_F(SmallDiskTest, AWriteTheDiskRefusesKeepsTheOldFileAndSaysWhy) {
    struct Case {
        const char *name;
        QString refusal;
        qsizetype size; // of the new content
        bool oldFile;   // whether a file is there to replace
        QString reason; // what the answer holds
    };
    const Case cases[] = {
        // Shorter than Qt's write buffer: Qt alone would write it only at
        // the commit, take the refusal for success and leave an empty file.
        {"full disk, a short text", "full", 60, true, kNoSpace},
        {"full disk, more than a write buffer", "full", 40000, true, kNoSpace},
        {"full disk, no file yet", "full", 60, false, kNoSpace},
        // Qt refuses an existing file it may not write in its own words.
        {"read-only folder", "read-only", 60, true, QStringLiteral("is not writable")},
        {"read-only folder, no file yet", "read-only", 60, false, kReadOnly},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = path(QStringLiteral("shared_preferences.json"));
        const QByteArray old = R"({"email":"a@b.c","config":"{}"})";
        if (c.oldFile)
            writePlain(target, old);
        const QStringList before = filesIn(folder());
        const QByteArray next(c.size, 'n');

        refuse(c.refusal);
        const QString reason = writeFileAtomically(target, next);
        EXPECT_TRUE(reason.contains(c.reason)) << qPrintable(reason);
        EXPECT_EQ(QFile::exists(target), c.oldFile);
        if (c.oldFile) {
            EXPECT_EQ(readAll(target), old);
        }
        EXPECT_EQ(filesIn(folder()), before);

        lift();
        EXPECT_EQ(writeFileAtomically(target, next), QString());
        EXPECT_EQ(readAll(target), next);
        EXPECT_EQ(filesIn(folder()), QStringList{QStringLiteral("shared_preferences.json")});
        QFile::remove(target);
    }
}

// Waits for the preferences' write of `task` and answers its result.
bool ran(QCoro::Task<bool> task) {
    return test::runTask(std::move(task));
}

TEST_F(SmallDiskTest, SettingsChangedOnAFullDiskKeepTheFileAndAreWrittenOnceThereIsRoom) {
    const QString file = path(QStringLiteral("shared_preferences.json"));
    const QByteArray stored = R"({"autoLogin":false,"email":"a@b.c"})";
    writePlain(file, stored);
    Preferences preferences(file, nullptr);
    ASSERT_EQ(test::runTask(preferences.getString(QStringLiteral("email"))),
              QStringLiteral("a@b.c"));
    QSignalSpy failures(&preferences, &Preferences::saveFailed);
    QSignalSpy saves(&preferences, &Preferences::saved);
    test::LogCapture log;

    fill();
    EXPECT_FALSE(ran(preferences.setBool(QStringLiteral("autoLogin"), true)));
    // The next change tries again and fails the same way.
    EXPECT_FALSE(ran(preferences.setString(QStringLiteral("email"), QStringLiteral("x@y.z"))));
    EXPECT_EQ(readAll(file), stored);
    EXPECT_EQ(filesIn(folder()), QStringList{QStringLiteral("shared_preferences.json")});
    ASSERT_EQ(failures.size(), 2);
    EXPECT_EQ(failures.at(0).at(0).toString(), kNoSpace);
    EXPECT_EQ(saves.size(), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("The preferences file cannot be written: ") + kNoSpace))
        << qPrintable(log.lines.join(u'\n'));

    // Room again: the next change writes every change made meanwhile.
    makeRoom();
    EXPECT_TRUE(ran(preferences.setBool(QStringLiteral("rememberAccount"), true)));
    EXPECT_EQ(saves.size(), 1);
    const QJsonObject written = QJsonDocument::fromJson(readAll(file)).object();
    EXPECT_EQ(written.value(QStringLiteral("autoLogin")).toBool(), true);
    EXPECT_EQ(written.value(QStringLiteral("email")).toString(), QStringLiteral("x@y.z"));
    EXPECT_EQ(written.value(QStringLiteral("rememberAccount")).toBool(), true);
    EXPECT_EQ(filesIn(folder()), QStringList{QStringLiteral("shared_preferences.json")});
}

TEST_F(SmallDiskTest, ProfilesAndTheProxyNoteKeepTheirOldFileOnAFullDisk) {
    struct Writer {
        const char *name;
        QString file;
        // Writes new content; answers the failure text ("" when written).
        std::function<QString()> write;
    };
    const QString profiles = path(QStringLiteral("profiles"));
    const Writer writers[] = {
        {"a profile", QDir(profiles).filePath(QStringLiteral("p1.yaml")),
         [profiles] {
             try {
                 ProfileFiles(profiles).write(QStringLiteral("p1"), QByteArray(3000, 'y'));
                 return QString();
             } catch (const ProfileFileError &error) {
                 return error.message();
             }
         }},
        {"the proxy note", path(QStringLiteral("system_proxy.json")),
         [this] {
             ProxyMarkerSetting own{QStringLiteral("127.0.0.1"), 7890, {}, SavedProxy{}};
             return ProxyMarker(path(QStringLiteral("system_proxy.json"))).write(own);
         }},
    };
    for (const Writer &writer : writers) {
        SCOPED_TRACE(writer.name);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(writer.file).absolutePath()));
        const QByteArray old = "old content";
        writePlain(writer.file, old);

        fill();
        const QString failure = writer.write();
        EXPECT_TRUE(failure.contains(kNoSpace)) << qPrintable(failure);
        EXPECT_EQ(readAll(writer.file), old);
        EXPECT_EQ(filesIn(QFileInfo(writer.file).absolutePath()),
                  QStringList{QFileInfo(writer.file).fileName()});

        makeRoom();
        EXPECT_EQ(writer.write(), QString());
        EXPECT_NE(readAll(writer.file), old);
    }
}

} // namespace
} // namespace tw
