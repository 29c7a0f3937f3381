#pragma once

// States of the connections/requests pages and of the logs page, with the
// filters their lists are shown through.

#include "models/clash_runtime.h"
#include "models/log.h"

namespace tw {

struct ConnectionsState {
    QList<Connection> connections;
    QList<QString> keywords; // filter chips: chain or process names
    QString query;
    TW_RECORD(ConnectionsState)
    static auto fields() {
        return std::tuple{
            field("connections", &ConnectionsState::connections),
            field("keywords", &ConnectionsState::keywords),
            field("query", &ConnectionsState::query),
        };
    }

    // Whether the connection carries every keyword (among its chains and
    // process) and matches the query. The query is trimmed, except against
    // the destination address.
    bool shows(const Connection &connection) const;
    // The connections shown, in their order.
    QList<Connection> list() const;
};

struct LogsState {
    QList<Log> logs;
    QList<QString> keywords; // level names
    QString query;
    TW_RECORD(LogsState)
    static auto fields() {
        return std::tuple{
            field("logs", &LogsState::logs),
            field("keywords", &LogsState::keywords),
            field("query", &LogsState::query),
        };
    }

    // Whether the line's level name equals every keyword and its payload or
    // level name contains the query (case-insensitive).
    bool shows(const Log &log) const;
    // The lines shown, in their order.
    QList<Log> list() const;
};

} // namespace tw
