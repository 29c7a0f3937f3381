// The request layer over a fake transport: ids, request form, time-outs,
// reply kinds and the event fan-out.
#include "clash_test_support.h"

#include "models/core.h"
#include "system/common_print.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

using namespace std::chrono_literals;
using tw::ActionMethod;
using tw::Json;
using tw::test::FakeTransport;

namespace {

Json replyTo(const Json &request, Json data) {
    return Json{{"method", request["method"]}, {"data", std::move(data)}, {"id", request["id"]}};
}

TEST(ClashHandler, RequestCarriesFourKeysInOrderAndAnIdOfMethodTimeAndLetters) {
    FakeTransport transport;
    transport.setTimeoutOverride(20ms);
    tw::test::awaitTask(
        transport.invoke<QString>(ActionMethod::validateConfig, Json("mode: rule")));
    tw::test::awaitTask(transport.invoke<bool>(ActionMethod::getIsInit));
    tw::test::awaitTask(transport.invoke<Json>(ActionMethod::startLog));
    ASSERT_EQ(transport.sent.size(), 3);

    const QRegularExpression idForm(QStringLiteral("^validateConfig#\\d{13,}[a-z]{8}$"));
    const Json first = Json::parse(tw::toStd(transport.sent[0]));
    std::vector<std::string> keys;
    for (auto it = first.begin(); it != first.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"method", "data", "default-value", "id"}));
    EXPECT_EQ(first["data"], "mode: rule");
    EXPECT_EQ(first["default-value"], "");
    EXPECT_TRUE(idForm.match(tw::jsonString(first["id"])).hasMatch()) << first["id"].dump();

    const Json second = Json::parse(tw::toStd(transport.sent[1]));
    EXPECT_TRUE(second["data"].is_null());
    EXPECT_EQ(second["default-value"], false);
    EXPECT_TRUE(Json::parse(tw::toStd(transport.sent[2]))["default-value"].is_null());
}

TEST(ClashHandler, TwoRequestsOfOneMethodGetTheirOwnReplies) {
    FakeTransport transport;
    auto first = transport.invoke<QString>(ActionMethod::getTraffic);
    auto second = transport.invoke<QString>(ActionMethod::getTraffic);
    ASSERT_EQ(transport.sent.size(), 2);
    const Json a = Json::parse(tw::toStd(transport.sent[0]));
    const Json b = Json::parse(tw::toStd(transport.sent[1]));
    EXPECT_NE(a["id"], b["id"]);
    // Replies in the other order.
    transport.reply(replyTo(b, "second"));
    transport.reply(replyTo(a, "first"));
    EXPECT_EQ(tw::test::awaitTask(first), QStringLiteral("first"));
    EXPECT_EQ(tw::test::awaitTask(second), QStringLiteral("second"));
}

TEST(ClashHandler, NoReplyGivesTheDefaultAfterTheTimeOutAndTheEntryGoesLater) {
    FakeTransport transport;
    EXPECT_EQ(
        tw::test::awaitTask(transport.invoke<QString>(ActionMethod::getTraffic, nullptr, 30ms)),
        QString());
    EXPECT_FALSE(
        tw::test::awaitTask(transport.invoke<bool>(ActionMethod::getIsInit, nullptr, 30ms)));
    EXPECT_TRUE(tw::test::awaitTask(transport.invoke<Json>(ActionMethod::startLog, nullptr, 30ms))
                    .is_null());
    EXPECT_EQ(
        tw::test::awaitTask(transport.invoke<QString>(ActionMethod::getTraffic, nullptr, 30ms,
                                                      [] { return QStringLiteral("fallback"); })),
        QStringLiteral("fallback"));
    // Entries stay 300 ms past their time-out, then go.
    EXPECT_EQ(transport.pendingCount(), 4);
    EXPECT_TRUE(tw::test::waitUntil([&] { return transport.pendingCount() == 0; }, 2000));
}

TEST(ClashHandler, OverrideReplacesEveryTimeOut) {
    FakeTransport transport;
    transport.setTimeoutOverride(10ms);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(
        tw::test::awaitTask(transport.invoke<QString>(ActionMethod::updateConfig, nullptr, 120s)),
        QString());
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST(ClashHandler, ReplyOfTheWrongKindIsLoggedByIdAndTheRequestTimesOut) {
    // A text method answered with a boolean.
    {
        FakeTransport transport;
        tw::test::LogCapture logs;
        auto request = transport.invoke<QString>(ActionMethod::getProxies, nullptr, 50ms);
        const Json sent = transport.lastRequest();
        transport.reply(replyTo(sent, true));
        EXPECT_TRUE(logs.contains(tw::jsonString(sent["id"])));
        EXPECT_EQ(tw::test::awaitTask(request), QString());
    }
    // A boolean method answered with a text; an "as received" method whose
    // data is not what the boolean requester expects.
    for (const ActionMethod method : {ActionMethod::startListener, ActionMethod::stopLog}) {
        FakeTransport transport;
        tw::test::LogCapture logs;
        auto request = transport.invoke<bool>(method, nullptr, 50ms);
        const Json sent = transport.lastRequest();
        transport.reply(replyTo(sent, "yes"));
        EXPECT_TRUE(logs.contains(tw::jsonString(sent["id"])))
            << tw::enumJsonName(method).toStdString();
        EXPECT_FALSE(tw::test::awaitTask(request));
    }
}

TEST(ClashHandler, AsReceivedRepliesPassAnyDataToAnUntypedRequest) {
    FakeTransport transport;
    auto request = transport.invoke<Json>(ActionMethod::startLog);
    transport.reply(replyTo(transport.lastRequest(), Json{{"any", 1}}));
    EXPECT_EQ(tw::test::awaitTask(request), (Json{{"any", 1}}));
}

TEST(ClashHandler, SecondReplyForOneIdIsLoggedAndDropped) {
    FakeTransport transport;
    tw::test::LogCapture logs;
    auto request = transport.invoke<QString>(ActionMethod::getMemory);
    const Json sent = transport.lastRequest();
    transport.reply(replyTo(sent, "1"));
    EXPECT_TRUE(logs.lines.isEmpty());
    transport.reply(replyTo(sent, "2"));
    EXPECT_TRUE(logs.contains(tw::jsonString(sent["id"])));
    EXPECT_EQ(tw::test::awaitTask(request), QStringLiteral("1"));
}

TEST(ClashHandler, ReplyWithoutAnOpenRequestIsDroppedSilently) {
    FakeTransport transport;
    tw::test::LogCapture logs;
    transport.reply(Json{{"method", "getTraffic"}, {"data", "x"}, {"id", "getTraffic#1abc"}});
    transport.reply(Json{{"method", "getTraffic"}, {"data", "x"}, {"id", nullptr}});
    EXPECT_TRUE(logs.lines.isEmpty());
}

TEST(ClashHandler, MessageRepliesReachListenersInOrderOfRegistrationAndArrival) {
    FakeTransport transport;
    tw::test::RecordingListener first(QStringLiteral("1/"));
    tw::test::RecordingListener second(QStringLiteral("2/"));
    tw::clashMessage().addListener(&first);
    tw::clashMessage().addListener(&second);
    const auto event = [](Json message) {
        return Json{{"method", "message"}, {"data", message.dump()}, {"id", nullptr}};
    };
    transport.reply(
        event(Json{{"type", "log"}, {"data", {{"LogLevel", "info"}, {"Payload", "hello"}}}}));
    transport.reply(
        event(Json{{"type", "delay"}, {"data", {{"name", "HK"}, {"url", "u"}, {"value", 120}}}}));
    transport.reply(Json{{"method", "message"}, {"data", ""}, {"id", nullptr}}); // carries nothing
    transport.reply(event(Json{{"type", "nonsense"}, {"data", 1}}));             // dropped
    transport.reply(event(Json{{"type", "loaded"}, {"data", "provider-a"}}));
    transport.reply(
        event(Json::parse(R"({"type": "request", "data": {"id": "c1", "upload": 1, "download": 2,
        "start": "2024-05-01T10:00:00Z", "metadata": {"uid": 0, "network": "tcp", "sourceIP": "",
        "sourcePort": "1", "destinationIP": "1.1.1.1", "destinationPort": "443", "host": "h", "process": "",
        "remoteDestination": ""}, "chains": ["DIRECT"]}})")));
    EXPECT_TRUE(first.events.isEmpty()) << "events are dispatched after handleResult returns";
    EXPECT_TRUE(tw::test::waitUntil([&] { return second.events.size() == 4; }, 2000));
    tw::clashMessage().removeListener(&first);
    tw::clashMessage().removeListener(&second);
    EXPECT_EQ(first.events, (QStringList{"1/log:hello", "1/delay:HK=120", "1/loaded:provider-a",
                                         "1/request:c1"}));
    EXPECT_EQ(second.events, (QStringList{"2/log:hello", "2/delay:HK=120", "2/loaded:provider-a",
                                          "2/request:c1"}));
}

TEST(ClashHandler, MessageReplyWithNonTextDataIsLoggedAndDropped) {
    FakeTransport transport;
    tw::test::LogCapture logs;
    tw::test::RecordingListener listener;
    tw::clashMessage().addListener(&listener);
    transport.reply(
        Json{{"method", "message"}, {"data", Json{{"type", "log"}}}, {"id", "message#7"}});
    QCoreApplication::processEvents();
    tw::clashMessage().removeListener(&listener);
    EXPECT_TRUE(logs.contains(QStringLiteral("message#7")));
    EXPECT_TRUE(listener.events.isEmpty());
}

TEST(ClashHandler, ListenerRemovedDuringDispatchIsNotCalledAndAddedOneWaitsForTheNextEvent) {
    FakeTransport transport;
    tw::test::RecordingListener remover(QStringLiteral("r/"));
    tw::test::RecordingListener removed(QStringLiteral("x/"));
    tw::test::RecordingListener added(QStringLiteral("a/"));
    tw::clashMessage().addListener(&remover);
    tw::clashMessage().addListener(&removed);
    remover.onAny = [&] {
        tw::clashMessage().removeListener(&removed);
        tw::clashMessage().addListener(&added);
        remover.onAny = nullptr;
    };
    const Json log = Json{{"method", "message"},
                          {"data", Json{{"type", "loaded"}, {"data", "p"}}.dump()},
                          {"id", nullptr}};
    transport.reply(log);
    transport.reply(log);
    EXPECT_TRUE(tw::test::waitUntil([&] { return added.events.size() == 1; }, 2000));
    tw::clashMessage().removeListener(&remover);
    tw::clashMessage().removeListener(&added);
    EXPECT_EQ(remover.events, (QStringList{"r/loaded:p", "r/loaded:p"}));
    EXPECT_TRUE(removed.events.isEmpty());
    EXPECT_EQ(added.events, (QStringList{"a/loaded:p"}));
}

} // namespace
