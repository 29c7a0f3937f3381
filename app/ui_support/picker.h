#pragma once

// The system's file dialogs for saving and opening one file, starting in the
// user's downloads folder. Writing goes through writeFileAtomically: a failed
// write never leaves a half-written file or spoils the file it would replace.
// Reading and writing run off the UI thread.

#include "common/picked_file.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class QWidget;

namespace tw {

// A file that could not be written or read: its path and the reason.
class PickerError : public std::runtime_error {
public:
    PickerError(const QString &path, const QString &reason);
    QString path() const { return m_path; }
    QString reason() const { return m_reason; }
    QString message() const { return QString::fromStdString(what()); }

private:
    QString m_path;
    QString m_reason;
};

// Where the customer chooses a path; none when cancelled.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    [[nodiscard]] virtual QCoro::Task<std::optional<QString>>
    chooseSavePath(QString suggestedPath) = 0;
    [[nodiscard]] virtual QCoro::Task<std::optional<QString>>
    chooseOpenPath(QString startFolder) = 0;
};

// The system's dialogs, window-modal over `parent` (the active window when
// none), without a nested event loop.
class SystemFileDialogs : public FileDialogs {
public:
    explicit SystemFileDialogs(QWidget *parent = nullptr);
    [[nodiscard]] QCoro::Task<std::optional<QString>>
    chooseSavePath(QString suggestedPath) override;
    [[nodiscard]] QCoro::Task<std::optional<QString>> chooseOpenPath(QString startFolder) override;

private:
    QWidget *m_parent;
};

class Picker {
public:
    static constexpr std::int64_t kMaxPickedSize = 64LL * 1024 * 1024;

    // `downloadDir` gives the folder the dialogs start in.
    Picker(std::unique_ptr<FileDialogs> dialogs, std::function<QString()> downloadDir);

    // Asks where to save `fileName`, creates missing folders and writes the
    // bytes; the path written, or none when cancelled. Throws PickerError.
    [[nodiscard]] QCoro::Task<std::optional<QString>> saveFile(QString fileName, QByteArray bytes);

    // Asks for one file and reads it; none when cancelled. A file that can't
    // be read, or one over 64 MiB, throws PickerError naming it.
    [[nodiscard]] QCoro::Task<std::optional<PickedFile>> pickerFile();

    void setDialogs(std::unique_ptr<FileDialogs> dialogs) { m_dialogs = std::move(dialogs); }

private:
    std::unique_ptr<FileDialogs> m_dialogs;
    std::function<QString()> m_downloadDir;
};

// The app's one picker (system dialogs, the downloads folder of appPath()),
// made by the application's root (see base/process_wide.h).
Picker &picker();

// The reading step, apart for tests: it runs on any thread.
PickedFile readPickedFile(const QString &path, std::int64_t maxSize);

} // namespace tw
