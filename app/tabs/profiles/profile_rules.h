#pragma once

// The rules of the profiles screens that need no window: the export file
// name, sync-all's message, the sort sheet's move, and the edit page's
// field checks and interval.

#include "common/date_time.h"

#include <QList>
#include <QString>

#include <optional>

namespace tw {

struct Profile;

// The label, else the id.
QString profileTitle(const Profile &profile);

// A file name to propose for an exported profile: `proposed` without path
// separators, "..", control characters and what Windows refuses (reserved
// characters, device names, trailing dots and blanks); empty gives `id`.
QString safeExportName(const QString &proposed, const QString &id);

// One failure of sync-all: "<label, or id>: <error text> \n".
QString syncFailureLine(const Profile &profile, const QString &errorText);

// The sort sheet's drop: the row taken from `from` lands at `to` (a target
// below the row counts one less, as the row is no longer above it).
template <class T> QList<T> movedRow(QList<T> list, int from, int to) {
    if (from < 0 || from >= list.size())
        return list;
    if (from < to)
        to -= 1;
    to = std::clamp(to, 0, int(list.size()) - 1);
    T row = list.takeAt(from);
    list.insert(to, row);
    return list;
}

// The edit page's checks: the error text, or none.
std::optional<QString> checkProfileName(const QString &text);
std::optional<QString> checkProfileUrl(const QString &text);
std::optional<QString> checkUpdateInterval(const QString &text);

// The interval field: whole minutes of a stored interval, and the interval
// of a whole number of minutes (none when the text is not one).
qint64 intervalMinutes(Micros duration);
std::optional<Micros> intervalFromText(const QString &text);

} // namespace tw
