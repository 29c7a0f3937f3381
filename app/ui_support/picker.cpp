#include "ui_support/picker.h"

#include "base/process_wide.h"
#include "common/atomic_file.h"
#include "common/completer.h"
#include "common/off_thread.h"
#include "log/common_print.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

namespace tw {

PickerError::PickerError(const QString &path, const QString &reason)
    : std::runtime_error((path + QStringLiteral(": ") + reason).toStdString())
    , m_path(path)
    , m_reason(reason) {}

PickedFile readPickedFile(const QString &path, std::int64_t maxSize) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PickerError(path, file.errorString());
    const QString tooLarge =
        QStringLiteral("the file is larger than %1 MiB").arg(maxSize / (1024 * 1024));
    if (file.size() > maxSize)
        throw PickerError(path, tooLarge);
    // Read one byte past the limit, so a file that grows meanwhile is caught.
    QByteArray bytes = file.read(maxSize + 1);
    if (file.error() != QFileDevice::NoError)
        throw PickerError(path, file.errorString());
    if (bytes.size() > maxSize)
        throw PickerError(path, tooLarge);
    PickedFile picked;
    picked.path = path;
    picked.name = QFileInfo(path).fileName();
    picked.size = bytes.size();
    picked.bytes = std::move(bytes);
    return picked;
}

SystemFileDialogs::SystemFileDialogs(QWidget *parent)
    : m_parent(parent) {}

namespace {
// Qt's own dialog (where the system offers none) opens at its own size,
// wider than a narrow window of the app: it is kept inside the window it
// belongs to (QDialog centres it over the window when it shows).
void fitIntoWindow(QFileDialog *dialog) {
    const QWidget *owner = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    if (!owner || !owner->isVisible())
        return;
    constexpr int kMargin = 16;
    const QSize room = owner->size().shrunkBy(QMargins(kMargin, kMargin, kMargin, kMargin));
    const QSize wanted =
        dialog->testAttribute(Qt::WA_Resized) ? dialog->size() : dialog->sizeHint();
    dialog->resize(wanted.boundedTo(room).expandedTo(dialog->minimumSizeHint()));
}

// Shows the dialog without a nested event loop and waits for its end. The
// path is taken from the dialog while it still exists, when it finishes;
// only then is the dialog let go. (A dialog that deletes itself on closing
// is gone before a queued wait for its end could run, so that wait never
// ends.) A dialog destroyed unfinished, with its window, counts as cancelled.
[[nodiscard]] QCoro::Task<std::optional<QString>> runDialog(QFileDialog *dialog) {
    Completer<std::optional<QString>> chosen;
    // Completed from the event loop, never from inside the dialog's own
    // signal or destructor: the awaiting code goes on to write or read files.
    const auto answer = [chosen](std::optional<QString> path) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [chosen, path]() mutable { chosen.complete(path); },
            Qt::QueuedConnection);
    };
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, answer](int result) {
        const QStringList files = dialog->selectedFiles();
        if (result == QDialog::Accepted && !files.isEmpty())
            answer(files.constFirst());
        else
            answer(std::nullopt);
        dialog->deleteLater();
    });
    QObject::connect(dialog, &QObject::destroyed, [answer] { answer(std::nullopt); });
    fitIntoWindow(dialog);
    dialog->open();
    auto choosing = chosen.future();
    co_return co_await choosing;
}
} // namespace

QCoro::Task<std::optional<QString>> SystemFileDialogs::chooseSavePath(QString suggestedPath) {
    auto *dialog = new QFileDialog(m_parent ? m_parent : QApplication::activeWindow());
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->selectFile(suggestedPath);
    auto runningDialog = runDialog(dialog);
    co_return co_await runningDialog;
}

QCoro::Task<std::optional<QString>> SystemFileDialogs::chooseOpenPath(QString startFolder) {
    auto *dialog = new QFileDialog(m_parent ? m_parent : QApplication::activeWindow());
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setDirectory(startFolder);
    auto runningDialog = runDialog(dialog);
    co_return co_await runningDialog;
}

Picker::Picker(std::unique_ptr<FileDialogs> dialogs, std::function<QString()> downloadDir)
    : m_dialogs(std::move(dialogs))
    , m_downloadDir(std::move(downloadDir)) {}

QCoro::Task<std::optional<QString>> Picker::saveFile(QString fileName, QByteArray bytes) {
    const QString suggested = QDir(m_downloadDir()).filePath(fileName);
    auto choosingSavePath = m_dialogs->chooseSavePath(suggested);
    const std::optional<QString> path = co_await choosingSavePath;
    if (!path)
        co_return std::nullopt;
    const QString target = *path;
    auto writing = runOffThread([target, bytes] {
        const QString failure = writeFileAtomically(target, bytes);
        if (!failure.isEmpty())
            throw PickerError(target, failure);
    });
    try {
        co_await writing;
    } catch (const PickerError &error) {
        commonPrint().log(QStringLiteral("picker: saving failed: ") + error.message());
        throw;
    }
    co_return target;
}

QCoro::Task<std::optional<PickedFile>> Picker::pickerFile() {
    auto choosingOpenPath = m_dialogs->chooseOpenPath(m_downloadDir());
    const std::optional<QString> path = co_await choosingOpenPath;
    if (!path)
        co_return std::nullopt;
    const QString source = *path;
    auto reading = runOffThread([source] { return readPickedFile(source, kMaxPickedSize); });
    try {
        PickedFile picked = co_await reading;
        co_return picked;
    } catch (const PickerError &error) {
        commonPrint().log(QStringLiteral("picker: opening failed: ") + error.message());
        throw;
    }
}

Picker &picker() {
    return ProcessWide<Picker>::get();
}

} // namespace tw
