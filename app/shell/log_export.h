#pragma once

// Saving the in-app log: the entries' text forms joined with "\n" (no break
// after the last) and encoded as UTF-8 on a worker thread, then offered to
// the user as "Tidewell_<yyyy-MM-dd>.log" through the picker, which writes
// the file atomically off the UI thread. Completes with true when a file was
// written, false when the dialog was cancelled; a failed write throws
// PickerError (the logs page shows it).

#include <QByteArray>
#include <QStringList>

#include <QCoro/QCoroTask>

namespace tw {

class Picker;

QByteArray encodeLogLines(const QStringList &lines);

[[nodiscard]] QCoro::Task<bool> exportLogLines(QStringList lines, Picker &picker);

} // namespace tw
