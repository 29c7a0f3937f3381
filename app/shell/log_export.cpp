/*
 * Encodes log lines on a pool thread, then awaits the picker that saves them.
 */
#include "shell/log_export.h"

#include "common/other.h"
#include "ui_support/picker.h"

#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

namespace tw {

QByteArray encodeLogLines(const QStringList &lines) {
    return lines.join(QLatin1Char('\n')).toUtf8();
}

// The lines are taken by value so the coroutine owns them while suspended; the picker is only
// referenced and must outlive the task.
[[nodiscard]] QCoro::Task<bool> exportLogLines(QStringList lines, Picker &picker) {
    QFuture<QByteArray> encoding = QtConcurrent::run([lines] { return encodeLogLines(lines); });
    const QByteArray bytes = co_await encoding;
    const QString name = other::logFile();
    auto savingFile = picker.saveFile(name, bytes);
    const std::optional<QString> path = co_await savingFile;
    co_return path.has_value();
}

} // namespace tw
