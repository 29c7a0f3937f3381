// The picker with the real (non-native, offscreen) file dialogs: accepting,
// rejecting and closing each dialog ends the picker's task, with the file
// written or read when accepted and nothing when not.

#include "event_loop.h"
#include "ui_support/picker.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QWidget>

#include <exception>
#include <functional>
#include <optional>

namespace tw {
namespace {

// Drives the Picker through real QFileDialog widgets and ends each dialog by accepting, rejecting
// or closing it. A test starts a picker task wrapped in collect, which stores the result in an
// Outcome, then finds the dialog among the window's children and ends it. After that it spins the
// event loop until the Outcome is done and checks the value and the file on disk. Before the next
// round the old dialog must be gone, because the search takes the first QFileDialog it finds.
enum class Ending { accepted, rejected, closed };

// The names also go into the save targets, such as logs/accepted.log and logs/rejected.log, so a
// file from one ending can't be mistaken for another's.
const char *endingName(Ending ending) {
    switch (ending) {
    case Ending::accepted:
        return "accepted";
    case Ending::rejected:
        return "rejected";
    case Ending::closed:
        return "closed";
    }
    return "";
}

// Where a picker task's outcome lands once it ends.
template <class T> struct Outcome {
    // Polled by the tests while they wait; the other two fields are to be read after it turns
    // true.
    bool done = false;
    // T is itself an optional here, which gives two levels: the outer one is empty when the task
    // threw, the inner one when no file was chosen.
    std::optional<T> value;
    std::exception_ptr error;
};

// The coroutine keeps a reference to `outcome`, which therefore has to outlive it; the task is
// moved into its frame. QCoro tasks start at once, so the call itself already runs up to the first
// suspension.
template <class T> QCoro::Task<void> collect(QCoro::Task<T> task, Outcome<T> &outcome) {
    try {
        outcome.value.emplace(co_await task);
    } catch (...) {
        // Kept instead of passed on, so that a throwing picker still sets `done` and the test
        // fails on the error and not on a timeout.
        outcome.error = std::current_exception();
    }
    // Set last, after the value or the error is in place.
    outcome.done = true;
}

struct SystemDialogsFixture : ::testing::Test {
    // Members are destroyed in reverse order: the picker goes before the window its dialogs belong
    // to, and the folder goes last.
    QTemporaryDir dir;
    QWidget window;
    Picker picker{std::make_unique<SystemFileDialogs>(&window), [this] { return dir.path(); }};

    void SetUp() override {
        window.resize(800, 600);
        window.show();
    }

    QString path(const QString &name) const { return QDir(dir.path()).filePath(name); }

    QFileDialog *openDialog() const {
        QFileDialog *dialog = nullptr;
        const bool shown = test::waitUntil([&] {
            dialog = window.findChild<QFileDialog *>();
            return dialog && dialog->isVisible();
        });
        // `dialog` may point to a dialog that was created but never became visible; that counts as
        // not opened.
        return shown ? dialog : nullptr;
    }

    // Ends the open dialog the way given, `choose` picking the file first.
    void end(Ending ending, const std::function<void(QFileDialog *)> &choose) {
        // A failed ASSERT leaves just this function, not the test, so the callers still check that
        // the task ended.
        QFileDialog *dialog = openDialog();
        ASSERT_NE(dialog, nullptr) << "no dialog opened";
        // The dialog drawn by Qt itself, as on a system without its own.
        ASSERT_NE(dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")), nullptr);
        switch (ending) {
        case Ending::accepted:
            // Runs for an accepted dialog alone, so the expectations inside `choose` are not
            // checked in the other two rounds.
            choose(dialog);
            // QDialog's accept, which reaches QFileDialog's own checks.
            static_cast<QDialog *>(dialog)->accept();
            break;
        case Ending::rejected:
            dialog->reject();
            break;
        case Ending::closed:
            // Goes through the close event, as the window's close button does, where QDialog turns
            // it into a rejection.
            dialog->close();
            break;
        }
    }
};

TEST_F(SystemDialogsFixture, SaveEndsForEveryWayTheDialogCloses) {
    for (const Ending ending : {Ending::accepted, Ending::rejected, Ending::closed}) {
        SCOPED_TRACE(endingName(ending));
        const QString target = path(QStringLiteral("logs/%1.log").arg(endingName(ending)));
        Outcome<std::optional<QString>> saved;
        auto saving = collect(picker.saveFile(QStringLiteral("Tidewell.log"), "line 1"), saved);
        end(ending, [&](QFileDialog *dialog) {
            // Checked before selecting anything: the dialog must already propose the given name in
            // the picker's folder.
            EXPECT_EQ(dialog->selectedFiles().value(0), path(QStringLiteral("Tidewell.log")));
            // The target's folder has to exist before the dialog is accepted.
            QDir(dir.path()).mkpath(QStringLiteral("logs"));
            dialog->selectFile(target);
        });
        ASSERT_TRUE(test::waitUntil([&] { return saved.done; })) << "the save never ended";
        ASSERT_FALSE(saved.error);
        ASSERT_TRUE(saved.value.has_value());
        if (ending == Ending::accepted) {
            ASSERT_TRUE(saved.value->has_value());
            EXPECT_EQ(**saved.value, target);
            QFile written(target);
            ASSERT_TRUE(written.open(QIODevice::ReadOnly));
            EXPECT_EQ(written.readAll(), "line 1");
        } else {
            EXPECT_FALSE(saved.value->has_value());
            EXPECT_FALSE(QFile::exists(target));
        }
        // The dialog does not linger once its answer is taken.
        EXPECT_TRUE(test::waitUntil([&] { return !window.findChild<QFileDialog *>(); }));
    }
}

TEST_F(SystemDialogsFixture, OpenEndsForEveryWayTheDialogCloses) {
    const QString source = path(QStringLiteral("profile.yaml"));
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("proxies: []\n");
    // Closing writes out the buffered bytes before the picker reads the file.
    file.close();
    for (const Ending ending : {Ending::accepted, Ending::rejected, Ending::closed}) {
        SCOPED_TRACE(endingName(ending));
        Outcome<std::optional<PickedFile>> picked;
        auto picking = collect(picker.pickerFile(), picked);
        end(ending, [&](QFileDialog *dialog) {
            EXPECT_EQ(QDir(dialog->directory()).absolutePath(), QDir(dir.path()).absolutePath());
            dialog->selectFile(source);
        });
        ASSERT_TRUE(test::waitUntil([&] { return picked.done; })) << "the pick never ended";
        ASSERT_FALSE(picked.error);
        ASSERT_TRUE(picked.value.has_value());
        if (ending == Ending::accepted) {
            ASSERT_TRUE(picked.value->has_value());
            EXPECT_EQ((*picked.value)->name, QStringLiteral("profile.yaml"));
            EXPECT_EQ((*picked.value)->bytes, "proxies: []\n");
        } else {
            EXPECT_FALSE(picked.value->has_value());
        }
        // A dialog left over here would be found by the next round's openDialog in place of the
        // new one.
        EXPECT_TRUE(test::waitUntil([&] { return !window.findChild<QFileDialog *>(); }));
    }
}

// Qt's own dialog fits the window it belongs to, down to the narrowest
// window the app allows, and is placed over it.
TEST(SystemDialogsSizeTest, TheDialogFitsItsWindow) {
    QTemporaryDir dir;
    for (const QSize size : {QSize(400, 760), QSize(1280, 800)}) {
        QWidget window;
        window.resize(size);
        window.show();
        Picker picker{std::make_unique<SystemFileDialogs>(&window), [&] { return dir.path(); }};
        Outcome<std::optional<PickedFile>> picked;
        auto picking = collect(picker.pickerFile(), picked);
        QFileDialog *dialog = nullptr;
        ASSERT_TRUE(test::waitUntil([&] {
            dialog = window.findChild<QFileDialog *>();
            return dialog && dialog->isVisible();
        }));
        EXPECT_LE(dialog->width(), size.width()) << size.width();
        EXPECT_LE(dialog->height(), size.height()) << size.width();
        // Both sides are in global coordinates. The dialog's centre has to lie over the window,
        // while its frame may stick out.
        const QRect over(window.mapToGlobal(QPoint()), window.size());
        EXPECT_TRUE(over.contains(dialog->frameGeometry().center())) << size.width();
        // The picker and the outcome are local to this round, so the task must end before they go
        // away.
        dialog->reject();
        ASSERT_TRUE(test::waitUntil([&] { return picked.done; }));
    }
}

} // namespace
} // namespace tw
