#include "enum/enums.h"

#include <QStringList>

namespace tw {

std::string enumDecodeMessage(std::string_view bad, const std::string &validNames) {
    return "\"" + std::string(bad) + "\" is not one of the supported values: " + validNames;
}

QStringList groupTypeValueList() {
    QStringList names;
    for (const auto type : enumValues<GroupType>())
        names.append(enumJsonName(type));
    return names;
}

bool groupTypeIsComputedSelected(GroupType type) {
    return type == GroupType::URLTest || type == GroupType::Fallback;
}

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
    throw JsonReadError(JsonReadError::Kind::BadEnum, std::string());
}

} // namespace tw
