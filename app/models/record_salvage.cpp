/*
 * Builds the paths that name a value inside a stored record, such as "groups[2].name", and the
 * line that reports why it was dropped.
 */
#include "models/record_salvage.h"

namespace tw::salvage_detail {

QString keyPath(const QString &path, const char *key) {
    const QString name = QString::fromUtf8(key);
    return path.isEmpty() ? name : path + u'.' + name;
}

QString elementPath(const QString &path, qsizetype index) {
    return path + u'[' + QString::number(index) + u']';
}

QString droppedLine(const QString &path, const JsonReadError &error) {
    return path + QStringLiteral(": ") + QString::fromUtf8(error.what());
}

} // namespace tw::salvage_detail
