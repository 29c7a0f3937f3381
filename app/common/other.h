#pragma once

// Small stateless helpers shared across the app: identifiers, copy labels,
// download file names, release notes, version comparison, locale names, name
// sorting and clock texts. getLocaleForString is in common/locale_ext.h
// and the catalogue-worded date text in common/date_ext_l10n.h; the two that
// ask the system, getLocalIpAddress and getPinyin, are in system/network_ext.h
// and system/pinyin.h.

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <stdexcept>

namespace tw {

// A version part, a build number or a percent sequence that does not parse.
class FormatError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

namespace other {

// Microseconds since the epoch in decimal, then 8 random letters a..z.
QString id();
// A random version-4 UUID, 8-4-4-4-12 lower-case hexadecimal digits.
QString uuidV4();

// "a(1)" gives "a(2)", "a(99)" gives "a(100)"; any other label gets "(1)".
QString getOverwriteLabel(const QString &label);

// The file name a "content-disposition" header value carries: "filename*"
// (after its "''", percent-decoded as UTF-8) before "filename"; none without
// either. Throws FormatError on a value that cannot be parsed or decoded.
std::optional<QString> getFileNameForDisposition(const std::optional<QString> &value);

// The items of release notes, never empty.
QStringList parseReleaseBody(const QString &body);

// -1, 0 or 1 as a is lower than, equal to or higher than b ("1.2.3+4").
// Throws FormatError on a part that is not a decimal integer.
int compareVersions(const QString &a, const QString &b);

// "Tidewell_yyyy-MM-dd.log" for the current local date.
QString logFile();

// Orders two texts by their first differing character, case-insensitively.
int sortByChar(const QString &a, const QString &b);

// A run time as "HH:MM:SS", at most "99:59:59".
QString getTimeText(std::int64_t ms);
// The last two digits of "0" followed by n: 7 gives "07", 42 gives "42".
QString getDateStringLast2(std::int64_t n);

} // namespace other
} // namespace tw
