/*
 * Checks the messages exchanged with the engine: actions written out, replies and events read in,
 * and the kind of data each method's reply should carry. Outgoing records are compared as exact
 * JSON text, key order included. Incoming ones go through fromJson or readMessageEvent, and either
 * their fields or the kind of error is compared. Parameter records enter an action through
 * paramsData as JSON text, so a receiver parses twice: first the action, then its data.
 */
#include "json_text.h"
#include "models/core.h"

#include <gtest/gtest.h>

using namespace tw;
using namespace tw::test;

TEST(EngineProtocol, ActionWritesFourKeysInOrder) {
    struct Case {
        const char *what;
        Action action;
        const char *json;
    };
    // The default value follows the expected reply kind through actionDefaultValue, which gives
    // false for a boolean. An action built with empty Json values still writes both keys, as null.
    const Case cases[] = {
        {"no argument, untyped", Action{ActionMethod::getIsInit, Json(), Json(), "getIsInit#1abc"},
         R"({"method":"getIsInit","data":null,"default-value":null,"id":"getIsInit#1abc"})"},
        {"plain text, text reply",
         Action{ActionMethod::validateConfig, Json("mode: rule"),
                actionDefaultValue(ReplyDataKind::text), "v#2"},
         R"({"method":"validateConfig","data":"mode: rule","default-value":"","id":"v#2"})"},
        {"boolean reply",
         Action{ActionMethod::closeConnection, Json("c1"),
                actionDefaultValue(ReplyDataKind::boolean), "c#3"},
         R"({"method":"closeConnection","data":"c1","default-value":false,"id":"c#3"})"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(toJson(c.action).dump(), c.json) << c.what;
}

TEST(EngineProtocol, ParameterRecordsTravelAsEscapedJsonText) {
    // paramsData turns the record into a string, which is why its quotes appear escaped once the
    // action itself is written.
    const Action change{ActionMethod::changeProxy, paramsData(ChangeProxyParams{"G", "P"}),
                        Json(""), "changeProxy#1"};
    EXPECT_EQ(
        jsonText(change),
        R"({"method":"changeProxy","data":"{\"group-name\":\"G\",\"proxy-name\":\"P\"}","default-value":"","id":"changeProxy#1"})");

    // Reading the data back gives the object again, not a nested object on the wire.
    const Json wire = Json::parse(jsonText(change).toStdString());
    // An ASSERT, because get<std::string>() on the next line throws if data is not a string.
    ASSERT_TRUE(wire["data"].is_string());
    EXPECT_EQ(Json::parse(wire["data"].get<std::string>())["proxy-name"], "P");
}

TEST(EngineProtocol, ParameterRecordKeyOrders) {
    EXPECT_EQ(jsonText(UpdateGeoDataParams{"GeoIp", "GeoIP.dat"}),
              R"({"geo-type":"GeoIp","geo-name":"GeoIP.dat"})");
    EXPECT_EQ(jsonText(DelayTestParams{"HK 01", 5000, "https://t.example/204"}),
              R"({"proxy-name":"HK 01","timeout":5000,"test-url":"https://t.example/204"})");
    // The record above passes 5000 explicitly, so the default needs a check of its own.
    EXPECT_EQ(DelayTestParams{}.timeout, 5000);

    // Untouched parameters still write all four keys, and the empty map appears as {} and not as
    // null.
    ConfigExtendedParams params;
    EXPECT_EQ(jsonText(params),
              R"({"is-patch":false,"selected-map":{},"override-dns":false,"test-url":""})");
    // "Proxy" is inserted before "Auto" and must stay first in the output, so the order is that of
    // insertion and not of the alphabet.
    params.selectedMap.insert("Proxy", "HK");
    params.selectedMap.insert("Auto", "JP");
    params.isPatch = true;
    EXPECT_EQ(
        jsonText(params),
        R"({"is-patch":true,"selected-map":{"Proxy":"HK","Auto":"JP"},"override-dns":false,"test-url":""})");
}

TEST(EngineProtocol, ActionResultReads) {
    struct Case {
        const char *json;
        ActionMethod method;
        Json data;
        std::optional<QString> id;
    };
    // Covers what the reader tolerates: a missing data key becomes a null Json, a null id becomes
    // an empty optional and an unknown key such as "extra" is skipped. Data may be of any JSON
    // type and is kept as it came.
    const Case cases[] = {
        {R"({"method":"getIsInit","data":true,"id":"getIsInit#1"})", ActionMethod::getIsInit,
         Json(true), QString("getIsInit#1")},
        {R"({"method":"message","data":"","id":null})", ActionMethod::message, Json(""),
         std::nullopt},
        {R"({"method":"getProxies","id":"x"})", ActionMethod::getProxies, Json(), QString("x")},
        {R"({"method":"getCurrentProfileName","data":{"a":[1,2]},"id":"y","extra":1})",
         ActionMethod::getCurrentProfileName, Json::parse(R"({"a":[1,2]})"), QString("y")},
    };
    for (const auto &c : cases) {
        const auto r = fromJson<ActionResult>(Json::parse(c.json));
        EXPECT_EQ(r.method, c.method) << c.json;
        // A deep comparison, so the order of object keys in data does not matter.
        EXPECT_TRUE(jsonDeepEquals(r.data, c.data)) << c.json;
        EXPECT_EQ(r.id, c.id) << c.json;
    }
}

TEST(EngineProtocol, ReaderErrorKinds) {
    using K = JsonReadError::Kind;
    struct Case {
        const char *what;
        // Wrapping each read in a function lets readers of different result types share one table;
        // readErrorKind runs it and returns the kind of failure.
        std::function<void()> read;
        K kind;
    };
    // An absent or null method or event type is reported as BadEnum, not as MissingKey, so code
    // that tells the kinds apart must expect that for enum fields. readMessageEvent wants a string
    // holding JSON: an object that is already parsed is WrongType, and text that does not parse is
    // BadFormat.
    const Case cases[] = {
        {"unknown method",
         [] { fromJson<ActionResult>(Json::parse(R"({"method":"getAll","data":1,"id":"a"})")); },
         K::BadEnum},
        {"method in another case",
         [] { fromJson<ActionResult>(Json::parse(R"({"method":"GetProxies","id":"a"})")); },
         K::BadEnum},
        {"missing method", [] { fromJson<ActionResult>(Json::parse(R"({"data":1,"id":"a"})")); },
         K::BadEnum},
        {"null method", [] { fromJson<ActionResult>(Json::parse(R"({"method":null,"id":"a"})")); },
         K::BadEnum},
        {"id of the wrong kind",
         [] { fromJson<ActionResult>(Json::parse(R"({"method":"getProxies","id":5})")); },
         K::WrongType},
        {"reply not an object", [] { fromJson<ActionResult>(Json::parse(R"(["getProxies"])")); },
         K::WrongType},
        {"unknown event type",
         [] { fromJson<AppMessage>(Json::parse(R"({"type":"Log","data":{}})")); }, K::BadEnum},
        {"missing event type", [] { fromJson<AppMessage>(Json::parse(R"({"data":{}})")); },
         K::BadEnum},
        {"event data not text", [] { readMessageEvent(Json::parse(R"({"type":"log"})")); },
         K::WrongType},
        {"event text not JSON", [] { readMessageEvent(Json("{nope")); }, K::BadFormat},
    };
    for (const auto &c : cases)
        EXPECT_EQ(readErrorKind(c.read), c.kind) << c.what;
}

TEST(EngineProtocol, MessageEvents) {
    EXPECT_FALSE(readMessageEvent(Json("")).has_value());

    // The event arrives as text inside a JSON string. Its own data can be a plain string, as here,
    // or an object, as in the log event below.
    const auto loaded = readMessageEvent(Json(R"({"type":"loaded","data":"provider-a"})"));
    // Stops the test before the optional is dereferenced while empty.
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->type, AppMessageType::loaded);
    EXPECT_EQ(loaded->data, "provider-a");

    const auto log =
        readMessageEvent(Json(R"({"type":"log","data":{"LogLevel":"info","Payload":"x"}})"));
    ASSERT_TRUE(log.has_value());
    EXPECT_EQ(log->type, AppMessageType::log);
    // The keys inside data, such as "LogLevel", pass through with their spelling unchanged.
    EXPECT_EQ(toJson(*log).dump(), R"({"type":"log","data":{"LogLevel":"info","Payload":"x"}})");
}

TEST(EngineProtocol, ReplyDataKindPerMethod) {
    using M = ActionMethod;
    // The two lists state the expected kinds independently of replyDataKind: 16 methods reply with
    // text and 9 with a boolean. The other 12 of the 37 must be asReceived.
    const QList<M> text = {M::message,
                           M::validateConfig,
                           M::updateConfig,
                           M::getProxies,
                           M::changeProxy,
                           M::getTraffic,
                           M::getTotalTraffic,
                           M::asyncTestDelay,
                           M::getConnections,
                           M::getExternalProviders,
                           M::getExternalProvider,
                           M::updateGeoData,
                           M::updateExternalProvider,
                           M::sideLoadExternalProvider,
                           M::getCountryCode,
                           M::getMemory};
    const QList<M> boolean = {M::initClash,     M::getIsInit,        M::shutdown,
                              M::resetTraffic,  M::closeConnections, M::closeConnection,
                              M::startListener, M::stopListener,     M::setState};
    int asReceived = 0;
    // Walking the whole enum and not just the lists means that a method in neither list is still
    // checked, in the last branch.
    for (const M m : enumValues<M>()) {
        const auto kind = replyDataKind(m);
        const QString name = enumName(m);
        if (text.contains(m)) {
            EXPECT_EQ(kind, ReplyDataKind::text) << name.toStdString();
            EXPECT_TRUE(replyDataMatches(m, Json("")));
            EXPECT_FALSE(replyDataMatches(m, Json(true))) << name.toStdString();
            // A null is not accepted in place of text.
            EXPECT_FALSE(replyDataMatches(m, Json())) << name.toStdString();
        } else if (boolean.contains(m)) {
            EXPECT_EQ(kind, ReplyDataKind::boolean) << name.toStdString();
            EXPECT_TRUE(replyDataMatches(m, Json(false)));
            // Nothing is converted: neither the string "true" nor the number 1 passes for a
            // boolean.
            EXPECT_FALSE(replyDataMatches(m, Json("true"))) << name.toStdString();
            EXPECT_FALSE(replyDataMatches(m, Json(1))) << name.toStdString();
        } else {
            ++asReceived;
            EXPECT_EQ(kind, ReplyDataKind::asReceived) << name.toStdString();
            // For these methods a null and an object both match.
            EXPECT_TRUE(replyDataMatches(m, Json()));
            EXPECT_TRUE(replyDataMatches(m, Json::parse(R"({"a":1})")));
        }
    }
    // Adding a method to the enum makes this fail, which prompts a decision about its reply kind.
    // Update the number together with the lists.
    EXPECT_EQ(enumValues<M>().size(), 37);
    // Also catches a method that is listed twice. With one duplicate in the text list the right
    // side becomes 37 - 17 - 9 = 11, while the loop still counts 12.
    EXPECT_EQ(asReceived, 37 - text.size() - boolean.size());
}

TEST(EngineProtocol, EqualityAndTextForm) {
    const ActionResult a{ActionMethod::getProxies, Json::parse(R"({"x":1,"y":[1,2]})"),
                         QString("id")};
    // Same data with its keys reordered and 2.0 in place of 2, so equality and hash must both
    // ignore those differences.
    const ActionResult b{ActionMethod::getProxies, Json::parse(R"({"y":[1,2.0],"x":1})"),
                         QString("id")};
    EXPECT_EQ(a, b); // data compared deeply, object keys in any order
    EXPECT_EQ(qHash(a), qHash(b));
    // Array order does count, so [2,1] differs from [1,2]. The extra parentheses keep the
    // preprocessor from splitting the macro argument at the commas inside the braces.
    EXPECT_FALSE(a == (ActionResult{ActionMethod::getProxies, Json::parse(R"({"y":[2,1],"x":1})"),
                                    QString("id")}));

    // The text form shows the member name defaultValue, where JSON has "default-value".
    EXPECT_EQ(toString(Action{ActionMethod::updateConfig, Json(), Json(""), "u#1"}),
              "Action(method: ActionMethod.updateConfig, data: null, defaultValue: , id: u#1)");
}
