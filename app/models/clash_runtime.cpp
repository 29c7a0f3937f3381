/*
 * Reads engine reports from JSON, checking by hand what the field tables do not, and derives the
 * texts shown for groups and connections.
 */
#include "models/clash_runtime.h"

#include "models/enum_key.h"

namespace tw {

QString Group::getCurrentSelectedName(const QString &proxyName) const {
    // An engine choice that is absent or empty still falls back to proxyName.
    if (groupTypeIsComputedSelected(type))
        return now && !now->isEmpty() ? *now : proxyName;
    if (!proxyName.isEmpty())
        return proxyName;
    return now.value_or(QString());
}

Group Group::readJson(const Json &j) {
    requireEnumKey<GroupType>(j, "type");
    return recordFromJson<Group>(j);
}

std::optional<Group> getGroup(const QList<Group> &groups, const QString &groupName) {
    for (const auto &g : groups)
        if (g.name == groupName)
            return g;
    return std::nullopt;
}

Connection Connection::readJson(const Json &j) {
    if (j.is_object()) {
        // Both counters are held as raw Json, so their kind is checked here; absent and null pass.
        for (const char *key : {"upload", "download"}) {
            const auto it = j.find(key);
            if (it != j.end() && !it->is_null() && !it->is_number())
                throwWrongType(JsonKind::number, *it, key);
        }
    }
    return recordFromJson<Connection>(j);
}

QString Connection::desc() const {
    QStringList where;
    if (!metadata.host.isEmpty())
        where << metadata.host;
    if (!metadata.destinationIP.isEmpty())
        where << metadata.destinationIP;
    return metadata.network + QStringLiteral("://") + where.join(u'/') + u':' +
           metadata.destinationPort;
}

} // namespace tw
