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
#include <vector>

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
    // The list and the keys of its connections.
    struct Read {
        QList<Connection> connections;
        std::string keys;
        std::vector<std::size_t> keyEnds;
    };
    // None when the reply is not of the usual form or a part of it fails.
    std::optional<Read> readUsual(std::string_view reply);
    // The "connections" list that starts at `at` (an array, or null); `at`
    // is then just past it.
    std::optional<Read> readList(std::string_view reply, std::size_t &at);
    std::string_view lastKey(std::size_t i) const;

    std::mutex m_reading;
    // The last list's connections, and the key of each: its members other
    // than the counters (each name and value, preceded by its length), one
    // after the other in m_lastKeys; key i ends at m_lastKeyEnds[i]. A key
    // is looked for first where the last match left off, as a rule the next
    // one: the list comes in the same order poll after poll.
    QList<Connection> m_last;
    std::string m_lastKeys;
    std::vector<std::size_t> m_lastKeyEnds;
    // The keys of the list before the last, their memory kept for the next
    // list's: megabytes a second not taken fresh (and faulted in) again.
    std::string m_spareKeys;
    std::vector<std::size_t> m_spareKeyEnds;
};

} // namespace tw
