/*
 * Lists the JSON names of the group kinds, tells which kinds have a computed selection, and reads
 * a kind from its configuration spelling.
 */
#include "enum/enums.h"

#include <QStringList>

namespace tw {

QStringList groupTypeValueList() {
    QStringList names;
    for (const auto type : enumValues<GroupType>())
        names.append(enumJsonName(type));
    return names;
}

bool groupTypeIsComputedSelected(GroupType type) {
    return type == GroupType::URLTest || type == GroupType::Fallback;
}

// The comparison is exact and case-sensitive, so "url-test" gives URLTest while the JSON name
// "URLTest" ends in the throw.
GroupType groupTypeParseProfileType(const QString &text) {
    if (text == u"select")
        return GroupType::Selector;
    if (text == u"url-test")
        return GroupType::URLTest;
    if (text == u"fallback")
        return GroupType::Fallback;
    if (text == u"load-balance")
        return GroupType::LoadBalance;
    if (text == u"relay")
        return GroupType::Relay;
    throw EnumNameError(std::string());
}

} // namespace tw
