#include "models/page_states.h"

#include <QSet>

namespace tw {

QList<Connection> ConnectionsState::list() const {
    const QString q = query.toLower().trimmed();
    const QString q0 = query.toLower();
    // Nothing to match (the usual case, thousands of connections a second).
    if (keywords.isEmpty() && q.isEmpty())
        return connections;
    QList<Connection> out;
    for (const auto &c : connections) {
        const bool hasKeywords =
            std::all_of(keywords.begin(), keywords.end(), [&](const QString &k) {
                return c.chains.contains(k) || c.metadata.process == k;
            });
        if (!hasKeywords)
            continue;
        if (q.isEmpty()) {
            out.append(c);
            continue;
        }
        const bool matches = c.metadata.network.toLower().contains(q) ||
                             c.metadata.host.toLower().contains(q) ||
                             c.metadata.destinationIP.toLower().contains(q0) ||
                             c.metadata.process.toLower().contains(q) ||
                             c.chains.join(QString()).toLower().contains(q);
        if (matches)
            out.append(c);
    }
    return out;
}

QList<Log> LogsState::list() const {
    const QString q = query.toLower();
    QList<Log> out;
    for (const auto &log : logs) {
        const QString level = enumName(log.logLevel());
        const bool hasKeywords = std::all_of(keywords.begin(), keywords.end(),
                                             [&](const QString &k) { return k == level; });
        if (!hasKeywords)
            continue;
        const bool payloadMatches = log.payload() && log.payload()->toLower().contains(q);
        if (payloadMatches || level.contains(q))
            out.append(log);
    }
    return out;
}

} // namespace tw
