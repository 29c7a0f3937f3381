/*
 * Tests a text for a URL scheme prefix and orders two texts without regard to case.
 */
#include "common/string_ext.h"

#include <QRegularExpression>

namespace tw {

bool isUrl(const QString &text) {
    static const QRegularExpression pattern(QStringLiteral("^(http|https|ftp)://"));
    return pattern.match(text).hasMatch();
}

int compareToLower(const QString &a, const QString &b) {
    const int c = QString::compare(a.toLower(), b.toLower(), Qt::CaseSensitive);
    // Reduces the result to its sign: c = 7 gives 1 - 0 = 1.
    return (c > 0) - (c < 0);
}

} // namespace tw
