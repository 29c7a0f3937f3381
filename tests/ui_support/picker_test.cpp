// File dialogs with an injected chooser: saving through QSaveFile, reading
// with a size limit, and errors that name the file.

#include "run_task.h"
#include "ui_support/picker.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cerrno>
#include <csignal>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace tw {
namespace {

// Answers at once with whatever the test put in `answer`, for both kinds of dialog; an empty
// optional stands for a cancelled dialog. The argument is kept so that a test can check what the
// picker proposed.
struct FakeDialogs : FileDialogs {
    std::optional<QString> answer;
    QString lastSuggestion;
    QString lastFolder;
    QCoro::Task<std::optional<QString>> chooseSavePath(QString suggested) override {
        lastSuggestion = suggested;
        co_return answer;
    }
    QCoro::Task<std::optional<QString>> chooseOpenPath(QString folder) override {
        lastFolder = folder;
        co_return answer;
    }
};

// Member order matters: `picker` is built from `dialogs`, so it must come after it, and `dir`
// comes first so that the folder outlives both. The picker owns the fake through the unique_ptr;
// the raw pointer is only for scripting answers and must not be deleted.
struct PickerFixture : ::testing::Test {
    QTemporaryDir dir;
    FakeDialogs *dialogs = new FakeDialogs;
    Picker picker{std::unique_ptr<FileDialogs>(dialogs), [this] { return dir.path(); }};
    QString path(const QString &name) const { return QDir(dir.path()).filePath(name); }
};

// A file that can't be opened reads as empty, so comparing with a non-empty text also proves that
// the file exists.
QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(PickerFixture, SavesIntoMissingFoldersAndCancelWritesNothing) {
    // Neither `logs` nor `logs/2024` exists yet, so the save has to create both. The answer also
    // differs from the suggestion, which shows that the chosen path is the one written and
    // returned.
    dialogs->answer = path("logs/2024/Tidewell_2024-03-05.log");
    const auto saved = test::runTask(picker.saveFile("Tidewell_2024-03-05.log", "line 1\n"));
    EXPECT_EQ(dialogs->lastSuggestion, path("Tidewell_2024-03-05.log"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, path("logs/2024/Tidewell_2024-03-05.log"));
    EXPECT_EQ(readAll(*saved), "line 1\n");

    dialogs->answer = std::nullopt;
    EXPECT_FALSE(test::runTask(picker.saveFile("other.log", "x")).has_value());
    EXPECT_FALSE(QFile::exists(path("other.log")));
}

TEST_F(PickerFixture, AFailedSaveNamesThePathAndLeavesTheOldFileAlone) {
    // The target is a folder: the write can't happen.
    QDir(dir.path()).mkpath("taken");
    dialogs->answer = path("taken");
    // Caught by hand rather than with EXPECT_THROW, because the path, reason and message of the
    // error are checked as well.
    try {
        test::runTask(picker.saveFile("taken", "new"));
        FAIL() << "no error";
    } catch (const PickerError &error) {
        EXPECT_EQ(error.path(), path("taken"));
        EXPECT_FALSE(error.reason().isEmpty());
        EXPECT_TRUE(error.message().startsWith(path("taken") + ": "));
    }
    // Replacing works and nothing half-written is left beside it.
    QFile old(path("profile.yaml"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    dialogs->answer = path("profile.yaml");
    test::runTask(picker.saveFile("profile.yaml", "new"));
    EXPECT_EQ(readAll(path("profile.yaml")), "new");
    // Lists files only, so the folder `taken` doesn't count, while a leftover temporary file would
    // show up.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"profile.yaml"});
}

// Files may grow to `limit` bytes while it lives: writes beyond fail as on a
// full disk (with "File too large" rather than "No space left on device").
class FileSizeLimit {
public:
    // The signal is ignored before the limit drops: by default SIGXFSZ ends the process, whereas
    // an ignored one lets the write fail with EFBIG. The limit holds for the whole process, so
    // keep the object's scope small.
    explicit FileSizeLimit(rlim_t limit) {
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit lowered = m_old;
        // Only the soft limit is lowered. The hard limit stays as it was, so the destructor may
        // raise the soft one again without special rights.
        lowered.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    // Undone in reverse order, so the signal is still ignored until the old limit is back.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_old{};
    void (*m_handler)(int) = nullptr;
};

TEST_F(PickerFixture, AWriteTheDiskRefusesReportsItsReasonAndKeepsTheOldFile) {
    // Smaller and larger than Qt's write buffer: neither may pass as saved.
    for (const int size : {10000, 100000}) {
        QFile old(path("profile.yaml"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        dialogs->answer = path("profile.yaml");
        // Carries the error out of the inner block, so that the checks run after the limit has
        // been lifted.
        std::optional<PickerError> failure;
        {
            FileSizeLimit limit(4096);
            try {
                // Both sizes exceed the 4096 bytes allowed. The smaller one fits in the buffer, so
                // its error can appear as late as the final flush, and the save has to check that
                // too.
                test::runTask(picker.saveFile("profile.yaml", QByteArray(size, 'x')));
            } catch (const PickerError &error) {
                failure = error;
            }
        }
        ASSERT_TRUE(failure.has_value()) << size;
        EXPECT_EQ(failure->path(), path("profile.yaml")) << size;
        EXPECT_EQ(failure->reason(), qt_error_string(EFBIG)) << size;
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // write leaves the old content in place.
        EXPECT_EQ(readAll(path("profile.yaml")), "old") << size;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"profile.yaml"}) << size;
    }
}

TEST_F(PickerFixture, PicksAFileAndReportsUnreadableOrLargeOnesAsErrors) {
    QFile file(path("a.yaml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("proxies: []\n");
    file.close();
    dialogs->answer = path("a.yaml");
    const auto picked = test::runTask(picker.pickerFile());
    EXPECT_EQ(dialogs->lastFolder, dir.path());
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->name, "a.yaml");
    // Eleven characters plus the line end make 12 bytes.
    EXPECT_EQ(picked->size, 12);
    EXPECT_EQ(picked->bytes, "proxies: []\n");

    // Cancelling gives an empty result without an error, whereas a chosen path that can't be read,
    // as in the next step, throws.
    dialogs->answer = std::nullopt;
    EXPECT_FALSE(test::runTask(picker.pickerFile()).has_value());

    dialogs->answer = path("missing.yaml");
    EXPECT_THROW(test::runTask(picker.pickerFile()), PickerError);

    QFile big(path("big.bin"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // One byte over the limit is the smallest size that must be refused.
    ASSERT_TRUE(big.resize(Picker::kMaxPickedSize + 1)); // sparse: no real 64 MiB written
    big.close();
    dialogs->answer = path("big.bin");
    try {
        test::runTask(picker.pickerFile());
        FAIL() << "no error";
    } catch (const PickerError &error) {
        EXPECT_EQ(error.path(), path("big.bin"));
        EXPECT_TRUE(error.reason().contains("64 MiB"));
    }
}

} // namespace
} // namespace tw
