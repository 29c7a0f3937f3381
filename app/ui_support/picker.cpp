#include "ui_support/picker.h"

#include "base/process_wide.h"
#include "log/common_print.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>

#include <cerrno>
#include <variant>

namespace tw {

PickerError::PickerError(const QString &path, const QString &reason)
    : std::runtime_error((path + QStringLiteral(": ") + reason).toStdString())
    , m_path(path)
    , m_reason(reason) {}

namespace {
// The reason of a failed write: Qt's text, or the system's when Qt has none
// (a short write leaves Qt's at "Unknown error").
QString writeFailure(const QFileDevice &file, int systemError) {
    if (file.error() != QFileDevice::NoError) {
        const QString reason = file.errorString();
        if (!reason.isEmpty() && reason != QIODevice::tr("Unknown error"))
            return reason;
    }
    if (systemError != 0)
        return qt_error_string(systemError);
    return QStringLiteral("the file could not be written completely (is the disk full?)");
}
} // namespace

void writeFileAtomically(const QString &path, const QByteArray &bytes) {
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        throw PickerError(path, QStringLiteral("the folder can't be created"));
    QSaveFile file(path);
    // Unbuffered: a write the disk refuses fails here, with its reason,
    // instead of being lost in a flush that commit() does not report.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw PickerError(path, writeFailure(file, errno));
    qint64 written = 0;
    while (written < bytes.size()) {
        errno = 0;
        const qint64 step = file.write(bytes.constData() + written, bytes.size() - written);
        if (step <= 0) {
            const QString reason = writeFailure(file, errno);
            file.cancelWriting();
            throw PickerError(path, reason);
        }
        written += step;
    }
    errno = 0;
    if (!file.commit())
        throw PickerError(path, writeFailure(file, errno));
}

PickedFile readPickedFile(const QString &path, std::int64_t maxSize) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PickerError(path, file.errorString());
    const auto tooLarge = [&] {
        return PickerError(
            path, QStringLiteral("the file is larger than %1 MiB").arg(maxSize / (1024 * 1024)));
    };
    if (file.size() > maxSize)
        throw tooLarge();
    // Read one byte past the limit, so a file that grows meanwhile is caught.
    QByteArray bytes = file.read(maxSize + 1);
    if (file.error() != QFileDevice::NoError)
        throw PickerError(path, file.errorString());
    if (bytes.size() > maxSize)
        throw tooLarge();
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
// Shows the dialog without a nested event loop and waits for its end.
[[nodiscard]] QCoro::Task<std::optional<QString>> runDialog(QFileDialog *dialog) {
    QPointer<QFileDialog> guard(dialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    const auto finished = co_await qCoro(dialog, &QDialog::finished);
    if (!guard || finished != QDialog::Accepted || guard->selectedFiles().isEmpty())
        co_return std::nullopt;
    co_return guard->selectedFiles().constFirst();
}
} // namespace

QCoro::Task<std::optional<QString>> SystemFileDialogs::chooseSavePath(QString suggestedPath) {
    auto *dialog = new QFileDialog(m_parent ? m_parent : QApplication::activeWindow());
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->selectFile(suggestedPath);
    co_return co_await runDialog(dialog);
}

QCoro::Task<std::optional<QString>> SystemFileDialogs::chooseOpenPath(QString startFolder) {
    auto *dialog = new QFileDialog(m_parent ? m_parent : QApplication::activeWindow());
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setDirectory(startFolder);
    co_return co_await runDialog(dialog);
}

Picker::Picker(std::unique_ptr<FileDialogs> dialogs, std::function<QString()> downloadDir)
    : m_dialogs(std::move(dialogs))
    , m_downloadDir(std::move(downloadDir)) {}

QCoro::Task<std::optional<QString>> Picker::saveFile(QString fileName, QByteArray bytes) {
    const QString suggested = QDir(m_downloadDir()).filePath(fileName);
    const std::optional<QString> path = co_await m_dialogs->chooseSavePath(suggested);
    if (!path)
        co_return std::nullopt;
    const QString target = *path;
    // The worker hands its error back as a value; it is thrown here, on the
    // caller's thread.
    auto write = [target, bytes]() -> std::optional<PickerError> {
        try {
            writeFileAtomically(target, bytes);
            return std::nullopt;
        } catch (const PickerError &error) {
            return error;
        }
    };
    QFuture<std::optional<PickerError>> writing = QtConcurrent::run(write);
    const std::optional<PickerError> error = co_await writing;
    if (error) {
        commonPrint().log(QStringLiteral("picker: saving failed: ") + error->message());
        throw *error;
    }
    co_return target;
}

QCoro::Task<std::optional<PickedFile>> Picker::pickerFile() {
    const std::optional<QString> path = co_await m_dialogs->chooseOpenPath(m_downloadDir());
    if (!path)
        co_return std::nullopt;
    const QString source = *path;
    using Outcome = std::variant<PickedFile, PickerError>;
    auto read = [source]() -> Outcome {
        try {
            return readPickedFile(source, kMaxPickedSize);
        } catch (const PickerError &error) {
            return error;
        }
    };
    QFuture<Outcome> reading = QtConcurrent::run(read);
    Outcome outcome = co_await reading;
    if (const auto *error = std::get_if<PickerError>(&outcome)) {
        commonPrint().log(QStringLiteral("picker: opening failed: ") + error->message());
        throw *error;
    }
    co_return std::get<PickedFile>(std::move(outcome));
}

Picker &picker() {
    return ProcessWide<Picker>::get();
}

} // namespace tw
