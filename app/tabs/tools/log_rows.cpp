/*
 * Presents each log line as a row: its payload as the title, its time below, and its level as the
 * single chip.
 */
#include "tabs/tools/log_rows.h"

#include "enum/enum_traits.h"
#include "tabs/tools/live_row_delegate.h"

namespace tw {

// The log serves as its own key, handed back by reference.
LogRows::LogRows(QObject *parent)
    : LiveListModel([](const Log &log) -> const Log & { return log; }, parent) {}

QVariant LogRows::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Log &log = at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        // A log without a payload keeps its row, with an empty title.
        return log.payload().value_or(QString());
    case LiveRowDelegate::SubtitleRole:
        return logTimeText(log.dateTime());
    case LiveRowDelegate::ChipsRole:
        return QStringList{enumName(log.logLevel())};
    case LiveRowDelegate::CopyTextRole:
        // Copies two lines: the payload, then time and level.
        return log.payload().value_or(QString()) + QLatin1Char('\n') + logTimeText(log.dateTime()) +
               QStringLiteral(" · ") + enumName(log.logLevel());
    default:
        return {};
    }
}

} // namespace tw
