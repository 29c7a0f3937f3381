/*
 * Checks the larger parameter records sent to the engine and the records used on mobile. Key order
 * is compared through keysOf, and contents through exact text, jsonDeepEquals or a second read.
 * Setting the state follows the full path: the record becomes JSON text, that text becomes an
 * action's data, and parsing it must give back the same document. The mobile part also fixes which
 * keys may be absent and which make the read throw.
 */
#include "models/core_mobile.h"
#include "models/core_state.h"

#include <gtest/gtest.h>

using namespace tw;

namespace {

// Keeps the order in which the object holds its keys, so the joined result checks order as well as
// presence.
QStringList keysOf(const Json &j) {
    QStringList keys;
    for (const auto &[k, v] : j.items())
        keys << QString::fromStdString(k);
    return keys;
}

const char *kMetadata =
    R"({"uid":0,"network":"tcp","sourceIP":"10.0.0.2","sourcePort":"5000",)"
    R"("destinationIP":"1.1.1.1","destinationPort":"443","host":"","process":"","remoteDestination":""})";

} // namespace

TEST(EngineParams, CoreStateKeepsVpnPropsInTheirStoredForm) {
    CoreState state;
    state.currentProfileName = "Work";
    state.bypassDomain = {"localhost"};
    const Json j = toJson(state);
    EXPECT_EQ(keysOf(j).join(','),
              "vpn-props,only-statistics-proxy,current-profile-name,bypass-domain");
    // The nested properties keep camel-case keys such as "systemProxy", although the record around
    // them uses hyphens.
    EXPECT_EQ(keysOf(j["vpn-props"]).join(','),
              "enable,systemProxy,ipv6,allowBypass,accessControl");
    EXPECT_EQ(j["bypass-domain"], Json::parse(R"(["localhost"])"));

    const Action action{ActionMethod::setState, paramsData(state),
                        actionDefaultValue(ReplyDataKind::boolean), "s#1"};
    const Json wire = toJson(action);
    // Guards the get<std::string>() below, which throws on any other type.
    ASSERT_TRUE(wire["data"].is_string());
    // Parsing the embedded text must yield the same document as writing the state directly.
    EXPECT_TRUE(jsonDeepEquals(Json::parse(wire["data"].get<std::string>()), j));
    EXPECT_EQ(wire["default-value"], false);
}

TEST(EngineParams, UpdateConfigParamsWithoutProfile) {
    UpdateConfigParams params;
    params.params.testUrl = "https://t/204";
    const Json j = toJson(params);
    EXPECT_EQ(keysOf(j).join(','), "profile-id,config,params");
    EXPECT_EQ(j["profile-id"], "");
    EXPECT_TRUE(j["config"].is_object());
    // An untouched config is written out in full with its defaults, not as null.
    EXPECT_TRUE(jsonDeepEquals(j["config"], toJson(ClashConfig{})));
    EXPECT_EQ(
        j["params"].dump(),
        R"({"is-patch":false,"selected-map":{},"override-dns":false,"test-url":"https://t/204"})");
}

TEST(MobileRecords, ReadersAndWriters) {
    // routeAddress and accessControl are left out on purpose: the read succeeds with an empty list
    // and an empty optional. The port arrives as the real 7890.0 and is read as an integer.
    const auto options = fromJson<AndroidVpnOptions>(Json::parse(
        R"({"enable":true,"port":7890.0,"allowBypass":false,"systemProxy":true,"bypassDomain":["a"],)"
        R"("ipv4Address":"172.19.0.1/30","ipv6Address":"fdfe::1/126","dnsServerAddress":"172.19.0.2"})"));
    EXPECT_EQ(options.port, 7890);
    EXPECT_TRUE(options.routeAddress.isEmpty());
    EXPECT_FALSE(options.accessControl.has_value());
    // Both keys that were absent from the input appear in the output.
    EXPECT_EQ(keysOf(toJson(options)).join(','),
              "enable,port,accessControl,allowBypass,systemProxy,bypassDomain,ipv4Address,"
              "ipv6Address,routeAddress,"
              "dnsServerAddress");
    EXPECT_EQ(fromJson<AndroidVpnOptions>(toJson(options)), options);

    EXPECT_THROW(fromJson<AndroidVpnOptions>(Json::parse(R"({"enable":true})")), JsonReadError);
    // All the keys that the successful read above had are present, so the number inside
    // bypassDomain is what must cause the throw.
    EXPECT_THROW(
        fromJson<AndroidVpnOptions>(Json::parse(
            R"({"enable":true,"port":1,"allowBypass":false,"systemProxy":true,"bypassDomain":[1],)"
            R"("ipv4Address":"","ipv6Address":"","dnsServerAddress":""})")),
        JsonReadError);

    // Read in two steps: the message keeps data as plain JSON, and the caller then reads it as the
    // record that fits the type, here Fd for protect.
    const auto call = fromJson<InvokeMessage>(
        Json::parse(R"({"type":"protect","data":{"id":"f1","value":12.0}})"));
    EXPECT_EQ(call.type, InvokeMessageType::protect);
    const auto fd = fromJson<Fd>(call.data);
    EXPECT_EQ(fd.id, "f1");
    EXPECT_EQ(fd.value, 12);

    Json process = Json::parse(R"({"id":"p1"})");
    process["metadata"] = Json::parse(kMetadata);
    const auto data = fromJson<ProcessData>(process);
    EXPECT_EQ(data.metadata.destinationIP, "1.1.1.1");
    EXPECT_EQ(jsonText(ProcessMapItem{"p1", ""}), R"({"id":"p1","value":""})");

    // A type in the wrong case and an absent type both give BadEnum.
    for (const char *bad : {R"({"type":"Protect","data":{}})", R"({"data":{}})"}) {
        try {
            fromJson<InvokeMessage>(Json::parse(bad));
            ADD_FAILURE() << bad;
        } catch (const JsonReadError &e) {
            EXPECT_EQ(e.kind(), JsonReadError::Kind::BadEnum) << bad;
        }
    }
    // Neither Fd without value nor ProcessData without metadata falls back to a default.
    EXPECT_THROW(fromJson<Fd>(Json::parse(R"({"id":"f"})")), JsonReadError);
    EXPECT_THROW(fromJson<ProcessData>(Json::parse(R"({"id":"p"})")), JsonReadError);
}
