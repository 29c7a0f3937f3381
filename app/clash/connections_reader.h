#pragma once

// The engine's list of live connections, asked for once a second while the
// connections page is open: thousands of connections, of which as a rule
// only the byte counters move. A connection whose other members are, byte
// for byte, those of one in the list read last is taken from that one with
// its new counters; any other connection is read by the record reader. A
// reply of another form than the usual, or one that fails, is read whole by
// the general reader, which gives the same list or names the fault.
//
// One reader belongs to one page: it keeps the last list (its texts and
// records) until the next. Polls and fetches may overlap: reads take turns.

#include "models/clash_runtime.h"

#include <QList>

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tw {

class ConnectionsReader {
public:
    // The reply's "connections", in order (none when it has none, or null).
    // Fails as readWhole() does.
    QList<Connection> read(std::string_view reply);

    // The general reader: the reply parsed whole, each connection read by the
    // record reader. Fails with the parser's error or a JsonReadError.
    static QList<Connection> readWhole(std::string_view reply);

private:
    // None when the reply is not of the usual form or a part of it fails.
    std::optional<QList<Connection>> readUsual(std::string_view reply);

    std::mutex m_reading;
    // The last list's connections by the text of their members other than
    // the counters (each name and value, preceded by its length).
    std::unordered_map<std::string, Connection> m_last;
};

} // namespace tw
