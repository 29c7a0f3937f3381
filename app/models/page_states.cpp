/*
 * Narrows connections and log lines to those that pass both the keywords and the query. Each list
 * function runs its shows function over the rows in order. Every keyword has to hold, so an empty
 * keyword list lets all rows through, while two different level names let no log line through.
 */
#include "models/page_states.h"

#include <QSet>

namespace tw {

bool ConnectionsState::shows(const Connection &c) const {
    const bool hasKeywords = std::all_of(keywords.begin(), keywords.end(), [&](const QString &k) {
        return c.chains.contains(k) || c.metadata.process == k;
    });
    if (!hasKeywords)
        return false;
    const QString q = query.toLower().trimmed();
    if (q.isEmpty())
        return true;
    // Untrimmed on purpose of the address match: the query "1.1 " can match a host holding "1.1",
    // but not the address 1.1.1.1.
    const QString q0 = query.toLower();
    return c.metadata.network.toLower().contains(q) || c.metadata.host.toLower().contains(q) ||
           c.metadata.destinationIP.toLower().contains(q0) ||
           c.metadata.process.toLower().contains(q) ||
           c.chains.join(QString()).toLower().contains(q);
}

QList<Connection> ConnectionsState::list() const {
    // Nothing to match (the usual case, thousands of connections a second).
    if (keywords.isEmpty() && query.trimmed().isEmpty())
        return connections;
    QList<Connection> out;
    for (const auto &c : connections)
        if (shows(c))
            out.append(c);
    return out;
}

bool LogsState::shows(const Log &log) const {
    const QString level = enumName(log.logLevel());
    const bool hasKeywords =
        std::all_of(keywords.begin(), keywords.end(), [&](const QString &k) { return k == level; });
    if (!hasKeywords)
        return false;
    const QString q = query.toLower();
    // A line without a payload can still match by its level name. An empty query is contained in
    // any text and so passes; spaces in the query count, as it is not trimmed.
    return (log.payload() && log.payload()->toLower().contains(q)) || level.contains(q);
}

QList<Log> LogsState::list() const {
    QList<Log> out;
    for (const auto &log : logs)
        if (shows(log))
            out.append(log);
    return out;
}

} // namespace tw
