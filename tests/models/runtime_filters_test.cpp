/*
 * Checks the filtered lists that the connections and logs page states produce from their keywords
 * and query, then the copying and equality of those states and the description of a file. Each
 * filter test fills one state and changes only keywords and query between calls to list(), so
 * filtering must leave the stored entries intact. An entry stays when it matches every keyword and
 * also the query, and the stored order is kept.
 */
#include "models/common_records.h"
#include "models/page_states.h"

#include <gtest/gtest.h>

using namespace tw;

namespace {

// Network defaults to "tcp"; connection c alone overrides it, so the query "UDP" can single it
// out.
Connection connection(const QString &id, const QString &host, const QString &ip,
                      const QString &process, const QList<QString> &chains,
                      const QString &network = "tcp") {
    Connection c;
    c.id = id;
    c.metadata.network = network;
    c.metadata.host = host;
    c.metadata.destinationIP = ip;
    c.metadata.destinationPort = "443";
    c.metadata.process = process;
    c.chains = chains;
    return c;
}

// Comparing ids checks both the selection and its order.
QStringList ids(const QList<Connection> &list) {
    QStringList out;
    for (const auto &c : list)
        out << c.id;
    return out;
}

} // namespace

TEST(ConnectionsFilter, KeywordsAndQuery) {
    ConnectionsState state;
    // "10.0" sits somewhere different in each entry: in the host of a, the address of b, the
    // address of c with blanks around it, and the process of d.
    state.connections = {
        connection("a", "api.10.0.example", "1.2.3.4", "chrome.exe", {"HK 01", "Proxy"}),
        connection("b", "video.example", "10.0.0.8", "vlc", {"DIRECT"}),
        connection("c", "", "[ 10.0 ]", "curl", {"JP", "Proxy"}, "udp"),
        connection("d", "mail.example", "5.6.7.8", "10.0.tool", {"DIRECT"}),
    };
    struct Case {
        QList<QString> keywords;
        QString query;
        QStringList expected;
    };
    const Case cases[] = {
        {{}, "", {"a", "b", "c", "d"}},
        {{}, "  ", {"a", "b", "c", "d"}}, // only blanks: nothing to match
        {{"Proxy"}, "", {"a", "c"}},
        {{"Proxy", "curl"}, "", {"c"}}, // a process counts as a keyword too
        {{"Proxy", "vlc"}, "", {}},
        {{}, "UDP", {"c"}},        // network, case-insensitive
        {{}, "hk 01proxy", {"a"}}, // chains joined without a separator
        {{}, "VIDEO", {"b"}},
        {{}, "10.0", {"a", "b", "c", "d"}},
        {{},
         " 10.0. ",
         {"a", "d"}}, // trimmed against host and process, untrimmed against the address
        // Surrounding blanks are trimmed except against the destination address.
        {{}, " 10.0 ", {"a", "c", "d"}},
        {{"DIRECT"}, " 10.0 ", {"d"}},
    };
    for (const auto &c : cases) {
        state.keywords = c.keywords;
        state.query = c.query;
        EXPECT_EQ(ids(state.list()), c.expected)
            << "keywords " << QStringList(c.keywords).join('|').toStdString() << " query '"
            << c.query.toStdString() << "'";
    }
}

TEST(LogsFilter, KeywordsAndQuery) {
    // Log lines compare by identity, so the expected lists below must reuse these objects; a
    // freshly built Log with the same content would not match.
    const Log info(LogLevel::info, QString("Dial TCP ok"));
    const Log error(LogLevel::error, QString("dial failed"));
    const Log bare(LogLevel::warning, std::nullopt);
    LogsState state;
    state.logs = {info, error, bare};

    struct Case {
        QList<QString> keywords;
        QString query;
        QList<Log> expected;
    };
    // Keywords select by level. A line has a single level, so asking for "info" and "error"
    // together leaves nothing.
    const Case cases[] = {
        {{}, "", {info, error, bare}},
        {{"info"}, "", {info}},
        {{"info", "error"}, "", {}},
        {{}, "DIAL", {info, error}},
        {{}, "warn", {bare}}, // a line without payload matches through its level name
        {{}, "err", {error}},
        {{"error"}, "tcp", {}},
        {{}, " dial", {}}, // the query is not trimmed
    };
    for (const auto &c : cases) {
        state.keywords = c.keywords;
        state.query = c.query;
        const auto got = state.list();
        EXPECT_EQ(got, c.expected) << QStringList(c.keywords).join('|').toStdString() << " '"
                                   << c.query.toStdString() << "' gave " << got.size();
    }
}

TEST(PageStates, CopyAndEquality) {
    ConnectionsState a;
    a.query = "x";
    const auto b = copyWith(a, [](ConnectionsState &s) { s.keywords = {"DIRECT"}; });
    EXPECT_EQ(b.query, "x");
    EXPECT_FALSE(a == b);
    // An edit that changes nothing must give an equal state.
    EXPECT_EQ(a, copyWith(a, [](ConnectionsState &) {}));

    const Log line(LogLevel::info, QString("x"));
    LogsState logs1{{line}, {}, ""};
    // Level, payload and time are all the same as in line, so identity is the one thing left to
    // tell them apart.
    LogsState logs2{{Log(LogLevel::info, QString("x"), line.dateTime())}, {}, ""};
    EXPECT_EQ(logs1, (LogsState{{line}, {}, ""}));
    EXPECT_FALSE(logs1 == logs2); // log lines compare by identity
}

TEST(FileInfo, Desc) {
    // 1536 / 1024 = 1.5, hence "1.5 KB".
    const FileInfo info{1536, DateTime::fromLocal(2024, 1, 2, 3, 4, 5)};
    // The caller supplies the age text, so the result does not depend on the current time.
    const auto age = [](const DateTime &d) {
        return d.toIsoLocal().left(10) + QStringLiteral(" ago");
    };
    EXPECT_EQ(info.desc(age), "1.5 KB  ·  2024-01-02 ago");
    // 1048577 is one byte more than 1024 * 1024; the excess disappears in rounding and the result
    // is "1 MB" without a decimal.
    EXPECT_EQ(
        (FileInfo{1048577, {}}).desc([](const DateTime &) { return QStringLiteral("just now"); }),
        "1 MB  ·  just now");
}
