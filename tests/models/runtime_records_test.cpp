/*
 * Checks the records that describe the running engine: proxy groups, connections with their
 * metadata, delays and external providers. JSON text is parsed and read into a record, then either
 * its fields or the JSON written from it are compared; groups and connections are also read back
 * from their own output and must come out equal. A table of bad documents fixes which kind of
 * error each one gives. The rest covers values worked out from records, namely a connection's
 * description, the selection a group shows and the lookup of a group by name.
 */
#include "json_text.h"
#include "models/clash_runtime.h"
#include "models/external_provider.h"

#include <gtest/gtest.h>

using namespace tw;
using namespace tw::test;

namespace {

// Fills just the fields that vary in the description cases, with a fixed id.
Connection connection(const QString &network, const QString &host, const QString &ip,
                      const QString &port) {
    Connection c;
    c.id = "c";
    c.metadata.network = network;
    c.metadata.host = host;
    c.metadata.destinationIP = ip;
    c.metadata.destinationPort = port;
    return c;
}

} // namespace

TEST(RuntimeRecords, GroupReadsAndWritesTheEngineForm) {
    // The keys come in a different order from the one written below, and "extra" is unknown;
    // reading accepts both.
    const auto g = fromJson<Group>(parse(
        R"({"type":"URLTest","all":[{"name":"HK","type":"Shadowsocks"},{"name":"Auto","type":"Fallback","now":"JP"}],)"
        R"("now":"HK","name":"Proxy","extra":1})"));
    EXPECT_EQ(g.type, GroupType::URLTest);
    // Must hold before the second member is accessed on the next line.
    ASSERT_EQ(g.all.size(), 2);
    EXPECT_EQ(g.all[1].now, QString("JP"));
    EXPECT_EQ(g.icon, "");
    EXPECT_FALSE(g.hidden.has_value());
    EXPECT_FALSE(g.testUrl.has_value());
    // Output follows the record's own order and writes absent optionals as null. It therefore has
    // more keys than the input, yet reads back as an equal group.
    EXPECT_EQ(
        toJson(g).dump(),
        R"({"type":"URLTest","all":[{"name":"HK","type":"Shadowsocks","now":null},)"
        R"({"name":"Auto","type":"Fallback","now":"JP"}],"now":"HK","hidden":null,"testUrl":null,"icon":"","name":"Proxy"})");
    EXPECT_EQ(fromJson<Group>(toJson(g)), g);

    // A type and a name are enough; the member list is then empty.
    const auto bare = fromJson<Group>(parse(R"({"type":"Relay","name":"R"})"));
    EXPECT_TRUE(bare.all.isEmpty());
    // Each group kind must come back in the exact spelling it was read from.
    for (const char *type : {"Selector", "URLTest", "Fallback", "LoadBalance", "Relay"}) {
        Json j = parse(R"({"name":"G"})");
        j["type"] = type;
        EXPECT_EQ(toJson(fromJson<Group>(j))["type"], type);
    }
}

TEST(RuntimeRecords, ReadingFailures) {
    using K = JsonReadError::Kind;
    struct Case {
        const char *what;
        std::function<void()> read;
        K kind;
    };
    // A group without a type gives BadEnum, while one without a name gives MissingKey. For a
    // proxy, a missing type is MissingKey as well.
    const Case cases[] = {
        {"group kind in configuration spelling",
         [] { fromJson<Group>(parse(R"({"type":"select","name":"G"})")); }, K::BadEnum},
        {"group without type", [] { fromJson<Group>(parse(R"({"name":"G"})")); }, K::BadEnum},
        {"group with null type", [] { fromJson<Group>(parse(R"({"type":null,"name":"G"})")); },
         K::BadEnum},
        {"group without name", [] { fromJson<Group>(parse(R"({"type":"Selector"})")); },
         K::MissingKey},
        {"group member not an object",
         [] { fromJson<Group>(parse(R"({"type":"Selector","name":"G","all":["HK"]})")); },
         K::WrongType},
        {"proxy without type", [] { fromJson<Proxy>(parse(R"({"name":"HK"})")); }, K::MissingKey},
        {"delay without url", [] { fromJson<Delay>(parse(R"({"name":"HK","value":5})")); },
         K::MissingKey},
        {"delay value as text",
         [] { fromJson<Delay>(parse(R"({"name":"HK","url":"u","value":"5"})")); }, K::WrongType},
        {"connection start not a date",
         [] {
             // The empty metadata would fail too, so expecting BadFormat also fixes that the start
             // date is reported first.
             fromJson<Connection>(
                 parse(R"({"id":"1","start":"yesterday","chains":[],"metadata":{}})"));
         },
         K::BadFormat},
        {"connection chain not text",
         [] {
             // The metadata is complete here, which leaves the number in chains as the cause of
             // the failure.
             fromJson<Connection>(parse(
                 R"({"id":"1","start":"2024-05-01T10:00:00","chains":[1],)"
                 R"("metadata":{"uid":0,"network":"tcp","sourceIP":"","sourcePort":"","destinationIP":"",)"
                 R"("destinationPort":"","host":"","process":"","remoteDestination":""}})"));
         },
         K::WrongType},
        {"connection upload as text",
         [] {
             // Text is not converted to a number, even when it holds digits. As with the bad date,
             // this must be reported ahead of the empty metadata.
             fromJson<Connection>(parse(
                 R"({"id":"1","upload":"5","start":"2024-05-01T10:00:00","chains":[],"metadata":{}})"));
         },
         K::WrongType},
        {"metadata missing a key",
         [] { fromJson<Metadata>(parse(R"({"uid":1,"network":"tcp"})")); }, K::MissingKey},
        {"provider without update time",
         [] {
             fromJson<ExternalProvider>(
                 parse(R"({"name":"p","type":"Proxy","count":1,"vehicle-type":"HTTP"})"));
         },
         K::MissingKey},
        {"provider quota count as text",
         [] {
             // A failure inside the nested quota makes the whole provider fail; the quota is not
             // simply dropped.
             fromJson<ExternalProvider>(
                 parse(R"({"name":"p","type":"Proxy","count":1,"vehicle-type":"HTTP",)"
                       R"("update-at":"2024-05-01T10:00:00","subscription-info":{"Upload":"1"}})"));
         },
         K::WrongType},
    };
    for (const auto &c : cases)
        EXPECT_EQ(readErrorKind(c.read), c.kind) << c.what;
}

TEST(RuntimeRecords, ConnectionAndMetadata) {
    const auto c = fromJson<Connection>(parse(
        R"({"id":"42","upload":12,"download":3.5,"start":"2024-05-01T10:00:00.123456","chains":["DIRECT","Rule"],)"
        R"("metadata":{"uid":1000.9,"network":"tcp","sourceIP":"10.0.0.2","sourcePort":"5000","destinationIP":"1.1.1.1",)"
        R"("destinationPort":"443","host":"one.one","process":"curl","remoteDestination":""}})"));
    EXPECT_EQ(c.metadata.uid, 1000); // truncated
    EXPECT_EQ(c.upload, 12);
    // Unlike uid, which is cut from 1000.9 to 1000, the download amount keeps its fraction.
    EXPECT_EQ(c.download, 3.5);
    // The text has no zone and is taken as local time, down to the microsecond.
    EXPECT_EQ(c.start, DateTime::fromLocal(2024, 5, 1, 10, 0, 0, 123456));
    const Json written = toJson(c);
    EXPECT_EQ(written["start"], "2024-05-01T10:00:00.123456");
    EXPECT_EQ(written.begin().key(), "id");
    EXPECT_EQ(fromJson<Connection>(written), c);
    EXPECT_EQ(c.desc(), "tcp://one.one/1.1.1.1:443");

    const auto none = fromJson<Connection>(parse(
        R"({"id":"1","start":"2024-05-01T10:00:00","chains":[],"metadata":{"uid":0,"network":"udp","sourceIP":"",)"
        R"("sourcePort":"","destinationIP":"","destinationPort":"53","host":"","process":"","remoteDestination":""}})"));
    // A missing amount stays null and does not become 0, so callers must handle null before using
    // it as a number.
    EXPECT_TRUE(none.upload.is_null());
}

TEST(RuntimeRecords, ConnectionDesc) {
    struct Case {
        Connection c;
        const char *desc;
    };
    const Case cases[] = {
        {connection("tcp", "example.com", "93.184.216.34", "443"),
         "tcp://example.com/93.184.216.34:443"},
        {connection("tcp", "", "93.184.216.34", "443"), "tcp://93.184.216.34:443"},
        {connection("udp", "dns.local", "", "53"), "udp://dns.local:53"},
        {connection("udp", "", "", "53"), "udp://:53"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.c.desc(), c.desc);
}

TEST(RuntimeRecords, CurrentSelectedName) {
    struct Case {
        GroupType type;
        std::optional<QString> now;
        QString chosen;
        QString shown;
    };
    // URLTest and Fallback show now first and turn to the chosen name when now is absent or empty.
    // Selector, LoadBalance and Relay do the reverse: now = B with chosen = A gives B for URLTest
    // but A for Selector. With neither set, the result is empty text.
    const Case cases[] = {
        {GroupType::URLTest, QString("B"), "A", "B"},
        {GroupType::URLTest, QString(""), "A", "A"},
        {GroupType::Fallback, std::nullopt, "A", "A"},
        {GroupType::Fallback, QString("B"), "", "B"},
        {GroupType::Selector, QString("B"), "A", "A"},
        {GroupType::Selector, QString("B"), "", "B"},
        {GroupType::Selector, std::nullopt, "", ""},
        {GroupType::LoadBalance, QString("B"), "A", "A"},
        {GroupType::Relay, QString("B"), "", "B"},
    };
    for (const auto &c : cases) {
        Group g;
        g.type = c.type;
        g.now = c.now;
        // No case expects "G", so a result that fell back to the group's own name would be
        // noticed.
        g.name = "G";
        EXPECT_EQ(g.getCurrentSelectedName(c.chosen), c.shown)
            << enumName(c.type).toStdString() << " now=" << c.now.value_or("<none>").toStdString()
            << " chosen=" << c.chosen.toStdString();
    }
}

TEST(RuntimeRecords, GetGroupIsExactAndFirst) {
    // Two groups share the name "Proxy" and differ in now, so finding "x" proves that the first
    // match is returned. The values are positional, so these lines depend on the member order of
    // Group.
    Group a{GroupType::Selector, {}, QString("x"), {}, {}, "", "Proxy"};
    Group b{GroupType::URLTest, {}, QString("y"), {}, {}, "", "Proxy"};
    Group c{GroupType::Selector, {}, {}, {}, {}, "", "GLOBAL"};
    const QList<Group> groups{a, b, c};
    ASSERT_TRUE(getGroup(groups, "Proxy").has_value());
    EXPECT_EQ(getGroup(groups, "Proxy")->now, QString("x"));
    // The lookup is case-sensitive.
    EXPECT_FALSE(getGroup(groups, "proxy").has_value());
    EXPECT_FALSE(getGroup({}, "GLOBAL").has_value());
}

TEST(RuntimeRecords, DelayKeepsAllKeys) {
    const auto d = fromJson<Delay>(parse(R"({"name":"HK","url":"https://t/204","value":123.9})"));
    // Truncated and not rounded, since 123.9 would otherwise give 124.
    EXPECT_EQ(d.value, 123);
    // An unset value is still written, as null.
    EXPECT_EQ(toJson(Delay{"HK", "u", std::nullopt}).dump(),
              R"({"name":"HK","url":"u","value":null})");
}

TEST(RuntimeRecords, ExternalProviderReadsTheEnginesQuota) {
    // The quota uses capitalised keys and lacks two of them, which then read as 0. The count of
    // 3.7 is truncated to 3.
    const auto p = fromJson<ExternalProvider>(parse(
        R"({"name":"sub","type":"Proxy","path":"/p","count":3.7,"subscription-info":{"Upload":1,"Download":2},)"
        R"("vehicle-type":"HTTP","update-at":"2024-05-01T10:00:00.000"})"));
    ASSERT_TRUE(p.subscriptionInfo.has_value());
    EXPECT_EQ(p.subscriptionInfo->upload, 1);
    EXPECT_EQ(p.subscriptionInfo->download, 2);
    EXPECT_EQ(p.subscriptionInfo->total, 0);
    EXPECT_EQ(p.subscriptionInfo->expire, 0);
    EXPECT_EQ(p.count, 3);
    EXPECT_FALSE(p.isUpdating);

    const Json written = toJson(p);
    // Writing uses lower-case quota keys although the input had "Upload" and "Download", so the
    // two spellings belong to different directions.
    EXPECT_EQ(written["subscription-info"].dump(),
              R"({"upload":1,"download":2,"total":0,"expire":0})");
    QStringList keys;
    for (const auto &[k, v] : written.items())
        keys << QString::fromStdString(k);
    // isUpdating was not in the input but is written all the same.
    EXPECT_EQ(keys.join(','),
              "name,type,path,count,subscription-info,isUpdating,vehicle-type,update-at");

    // A null quota gives an empty optional, which stays distinct from a quota whose numbers are
    // all 0.
    const auto bare = fromJson<ExternalProvider>(parse(
        R"({"name":"r","type":"Rule","count":0,"subscription-info":null,"vehicle-type":"File","update-at":"2024-05-01T10:00:00"})"));
    EXPECT_FALSE(bare.subscriptionInfo.has_value());
    EXPECT_FALSE(subscriptionInfoFormCore(Json()).has_value());
    // Calls the quota conversion directly: 5.9 is truncated to 5, and a null "Expire" does not
    // make it fail.
    EXPECT_EQ(subscriptionInfoFormCore(parse(R"({"Total":5.9,"Expire":null})"))->total, 5);
}
