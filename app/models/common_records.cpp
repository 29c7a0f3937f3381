/*
 * Joins size and age into one line; an empty ageText leaves the separator trailing.
 */
#include "models/common_records.h"

#include "models/traffic.h"

namespace tw {

QString FileInfo::desc(const std::function<QString(const DateTime &)> &ageText) const {
    return TrafficValue(size).show() + QStringLiteral("  ·  ") +
           (ageText ? ageText(lastModified) : QString());
}

} // namespace tw
