// The request layer over a fake transport: ids, request form, time-outs,
// reply kinds and the event fan-out.
#include "clash_test_support.h"

#include "clash/action_wire.h"
#include "clash/event_wire.h"
#include "clash/reply_reading.h"

#include "log/common_print.h"
#include "models/core.h"

#include <QRegularExpression>

#include <QTimer>
#include <algorithm>
#include <numeric>
#include <optional>
#include <random>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

using namespace std::chrono_literals;
using tw::ActionMethod;
using tw::Json;
using tw::test::FakeTransport;
using tw::test::replyTo;

namespace {

TEST(ClashHandler, RequestCarriesFourKeysInOrderAndAnIdOfMethodTimeAndLetters) {
    FakeTransport transport;
    // The type argument decides the default value that is sent: an empty text for QString, false
    // for bool and null for Json, as the checks below show in that order.
    auto text = transport.invoke<QString>(ActionMethod::validateConfig, Json("mode: rule"));
    auto flag = transport.invoke<bool>(ActionMethod::getIsInit);
    auto any = transport.invoke<Json>(ActionMethod::startLog);
    ASSERT_EQ(transport.sent.size(), 3);

    // An id such as validateConfig#1700000000000abcdefgh fits: the method's name, a hash sign, at
    // least 13 digits and then exactly eight lower-case letters.
    const QRegularExpression idForm(QStringLiteral("^validateConfig#\\d{13,}[a-z]{8}$"));
    const Json first = Json::parse(tw::toStd(transport.sent[0]));
    // Json keeps the members in the order in which they were read, so the collected keys show the
    // order on the wire. With sorted keys "data" would come first.
    std::vector<std::string> keys;
    for (auto it = first.begin(); it != first.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"method", "data", "default-value", "id"}));
    EXPECT_EQ(first["data"], "mode: rule");
    EXPECT_EQ(first["default-value"], "");
    EXPECT_TRUE(idForm.match(tw::jsonString(first["id"])).hasMatch()) << first["id"].dump();

    const Json second = Json::parse(tw::toStd(transport.sent[1]));
    // A request opened without data still carries the key, with null as its value.
    EXPECT_TRUE(second["data"].is_null());
    EXPECT_EQ(second["default-value"], false);
    EXPECT_TRUE(Json::parse(tw::toStd(transport.sent[2]))["default-value"].is_null());

    // The line is the Action record's own JSON text.
    tw::Action action;
    // The record is filled with the same values and the id taken from the line that was sent, as
    // an id cannot be predicted. The two texts must then be identical, including key order and
    // spacing.
    action.method = ActionMethod::validateConfig;
    action.data = Json("mode: rule");
    action.defaultValue = Json("");
    action.id = tw::jsonString(first["id"]);
    EXPECT_EQ(transport.sent[0], tw::jsonText(action));
    transport.advance(30s);
}

TEST(ClashHandler, TwoRequestsOfOneMethodGetTheirOwnReplies) {
    FakeTransport transport;
    auto first = transport.invoke<QString>(ActionMethod::getTraffic);
    auto second = transport.invoke<QString>(ActionMethod::getTraffic);
    ASSERT_EQ(transport.sent.size(), 2);
    const Json a = Json::parse(tw::toStd(transport.sent[0]));
    const Json b = Json::parse(tw::toStd(transport.sent[1]));
    // Both requests have the same method and data, so the id is all that can tell their replies
    // apart. Matched by method and order of arrival, the first request would get "second".
    EXPECT_NE(a["id"], b["id"]);
    // Replies in the other order.
    transport.reply(replyTo(b, "second"));
    transport.reply(replyTo(a, "first"));
    EXPECT_EQ(tw::test::finishedResult(first), QStringLiteral("first"));
    EXPECT_EQ(tw::test::finishedResult(second), QStringLiteral("second"));
}

TEST(ClashHandler, EachRequestEndsOnceAtItsOwnDeadlineAndLeavesNothingBehind) {
    FakeTransport transport;
    // Every kind, with the default time-out (30 s) and time-outs of their own.
    auto text = transport.invoke<QString>(ActionMethod::getTraffic);
    auto flag = transport.invoke<bool>(ActionMethod::getIsInit, nullptr, 60s);
    auto any = transport.invoke<Json>(ActionMethod::startLog, nullptr, 120s);
    int fallbacks = 0;
    // A function passed here supplies the result at the time-out in place of the type's default.
    // The counter shows how often it is run.
    auto own = transport.invoke<QString>(ActionMethod::getTraffic, nullptr, 6s, [&] {
        ++fallbacks;
        return QStringLiteral("fallback");
    });
    EXPECT_EQ(transport.pendingCount(), 4);

    transport.advance(5999ms);
    EXPECT_FALSE(own.isReady());
    transport.advance(1ms);
    EXPECT_EQ(tw::test::finishedResult(own), QStringLiteral("fallback"));
    EXPECT_EQ(transport.pendingCount(), 3);
    // 6000 + 23999 = 29999 ms since the start, one short of the default time-out.
    transport.advance(23999ms); // 29.999 s
    EXPECT_FALSE(text.isReady());
    transport.advance(1ms);
    EXPECT_EQ(tw::test::finishedResult(text), QString());
    // The clock reaches 60 s: the boolean request ends with false, while the one with 120 s must
    // stay open.
    transport.advance(30s);
    EXPECT_FALSE(tw::test::finishedResult(flag));
    EXPECT_FALSE(any.isReady());
    transport.advance(60s);
    EXPECT_TRUE(tw::test::finishedResult(any).is_null());
    EXPECT_EQ(transport.pendingCount(), 0);
    // The clock ran on to 120 s after the fallback was used at 6 s. A request left in the table
    // could have run it again.
    EXPECT_EQ(fallbacks, 1);
}

TEST(ClashHandler, NoWakeUpIsLeftOnceNoRequestIsOpen) {
    FakeTransport transport;
    // The wake-up belongs to open requests, so a new transport has none.
    EXPECT_FALSE(transport.deadlineArmed());
    // Answered at once, as the update loop's requests are: nothing waits.
    auto first = transport.invoke<QString>(ActionMethod::getTraffic);
    EXPECT_TRUE(transport.deadlineArmed());
    transport.reply(replyTo(transport.lastRequest(), "a"));
    EXPECT_EQ(tw::test::finishedResult(first), QStringLiteral("a"));
    EXPECT_FALSE(transport.deadlineArmed());

    // Two open: the wake-up stays until the last one has ended.
    auto longer = transport.invoke<QString>(ActionMethod::getTraffic);
    const Json longerSent = transport.lastRequest();
    auto shorter = transport.invoke<QString>(ActionMethod::getTraffic, nullptr, 5s);
    transport.reply(replyTo(transport.lastRequest(), "b"));
    EXPECT_TRUE(transport.deadlineArmed()) << "one request still waits";
    // The 5 s deadline of the answered request passes during this step and must not end the one
    // that still waits.
    transport.advance(29s);
    EXPECT_FALSE(longer.isReady()) << "its own deadline, not the shorter one's";
    transport.reply(replyTo(longerSent, "c"));
    EXPECT_EQ(tw::test::finishedResult(longer), QStringLiteral("c"));
    EXPECT_EQ(tw::test::finishedResult(shorter), QStringLiteral("b"));
    EXPECT_FALSE(transport.deadlineArmed());

    // Ended by its deadline: nothing is left armed either, and a request
    // opened after that gets its full time.
    auto late = transport.invoke<QString>(ActionMethod::getTraffic, nullptr, 6s);
    transport.advance(6s);
    EXPECT_EQ(tw::test::finishedResult(late), QString());
    EXPECT_FALSE(transport.deadlineArmed());
    // The clock already stands well past zero. The request must be due 6 s after this moment, not
    // at a time kept from an earlier request.
    auto next = transport.invoke<QString>(ActionMethod::getTraffic, nullptr, 6s);
    transport.advance(5999ms);
    EXPECT_FALSE(next.isReady());
    transport.advance(1ms);
    EXPECT_EQ(tw::test::finishedResult(next), QString());
}

TEST(ClashHandler, RequestsAnsweredOutOfOrderLeaveTheOthersTheirOwnDeadlines) {
    FakeTransport transport;
    // Opened a second apart, all with the default time-out, and one shorter.
    std::vector<QCoro::Task<QString>> requests;
    std::vector<Json> sent;
    // Request i is opened at second i, so the four are due at 30, 31, 32 and 33 s. After the loop
    // the clock shows 4 s.
    for (int i = 0; i < 4; ++i) {
        requests.push_back(transport.invoke<QString>(ActionMethod::getTraffic));
        sent.push_back(transport.lastRequest());
        transport.advance(1s);
    }
    // Opened last at 4 s but due first, at 14 s.
    auto shorter = transport.invoke<QString>(ActionMethod::getTraffic, nullptr, 10s);
    // The middle ones and the last one answered: the others keep their places.
    transport.reply(replyTo(sent[1], "b"));
    transport.reply(replyTo(sent[3], "d"));
    transport.reply(replyTo(sent[2], "c"));
    // Still open are the first request and the short one. The replies came in the order 1, 3, 2,
    // so entries were taken from the middle and from the end.
    EXPECT_EQ(transport.pendingCount(), 2);
    transport.advance(10s); // 14 s
    EXPECT_EQ(tw::test::finishedResult(shorter), QString());
    // 14 s + 15.999 s = 29.999 s.
    transport.advance(15999ms); // 29.999 s after the first
    EXPECT_FALSE(requests[0].isReady());
    transport.advance(1ms);
    EXPECT_EQ(tw::test::finishedResult(requests[0]), QString());
    EXPECT_EQ(tw::test::finishedResult(requests[1]), QStringLiteral("b"));
    EXPECT_EQ(tw::test::finishedResult(requests[2]), QStringLiteral("c"));
    EXPECT_EQ(tw::test::finishedResult(requests[3]), QStringLiteral("d"));
    EXPECT_EQ(transport.pendingCount(), 0);
    // A request opened now is not ended by what has already passed.
    auto next = transport.invoke<QString>(ActionMethod::getTraffic);
    transport.advance(29s);
    EXPECT_FALSE(next.isReady());
    transport.reply(replyTo(transport.lastRequest(), "e"));
    EXPECT_EQ(tw::test::finishedResult(next), QStringLiteral("e"));
}

TEST(ClashHandler, ManyOpenRequestsAnsweredInAnyOrderEachGetTheirOwnReply) {
    // Enough requests for the id table to grow, to hold runs of neighbouring
    // ids and to shrink again as they end in a shuffled order.
    FakeTransport transport;
    constexpr int kCount = 600;
    std::vector<QCoro::Task<QString>> requests;
    std::vector<Json> sent;
    for (int i = 0; i < kCount; ++i) {
        requests.push_back(transport.invoke<QString>(ActionMethod::getTraffic));
        sent.push_back(transport.lastRequest());
    }
    std::vector<int> order(kCount);
    std::iota(order.begin(), order.end(), 0);
    // The fixed seed repeats the same shuffle on each run with the same standard library, so a
    // failure can be reproduced.
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    std::vector<bool> answered(kCount, false);
    for (int step = 0; step < kCount; ++step) {
        const int i = order[std::size_t(step)];
        // Each reply carries the index of its request as text. A reply given to the wrong request
        // therefore shows up in the last loop.
        transport.reply(replyTo(sent[std::size_t(i)], std::to_string(i)));
        answered[std::size_t(i)] = true;
        // 599 are left after the first step and 0 after the last. A fatal check stops the test at
        // the first step where the count is off.
        ASSERT_EQ(transport.pendingCount(), kCount - step - 1);
        // Only the answered ones have ended.
        if (step % 50 == 0) {
            // The full sweep runs at steps 0, 50 and so on up to 550, twelve times in all. A
            // request must be ready exactly when it has been answered, which is written here as
            // "not equal to the opposite".
            for (int j = 0; j < kCount; ++j)
                ASSERT_NE(requests[std::size_t(j)].isReady(), !answered[std::size_t(j)]) << j;
        }
    }
    for (int i = 0; i < kCount; ++i)
        EXPECT_EQ(tw::test::finishedResult(requests[std::size_t(i)]), QString::number(i));
}

TEST(ClashHandler, AReplyAtTheLastMomentWinsAndALateOneIsDroppedSilently) {
    FakeTransport transport;
    // Set up before the first request so that a log line from any step would be caught.
    tw::test::LogCapture logs;
    auto answered = transport.invoke<QString>(ActionMethod::getTraffic);
    const Json answeredRequest = transport.lastRequest();
    auto late = transport.invoke<QString>(ActionMethod::getTraffic);
    const Json lateRequest = transport.lastRequest();
    // One millisecond before the deadline of both requests. The first is answered now, the second
    // runs out in the next step.
    transport.advance(29999ms);
    transport.reply(replyTo(answeredRequest, "in time"));
    transport.advance(1ms);
    EXPECT_EQ(tw::test::finishedResult(answered), QStringLiteral("in time"));
    EXPECT_EQ(tw::test::finishedResult(late), QString());
    // After its end a reply finds no request: nothing is completed twice.
    transport.reply(replyTo(lateRequest, "late"));
    // The two requests ended in different ways, one by its deadline and one by its reply. A
    // further reply must find neither of them.
    transport.reply(replyTo(answeredRequest, "again"));
    EXPECT_TRUE(logs.lines.isEmpty());
    EXPECT_EQ(transport.pendingCount(), 0);
}

TEST(ClashHandler, OverrideReplacesEveryTimeOut) {
    FakeTransport transport;
    transport.setTimeoutOverride(10ms);
    // The 120 s asked for here give way to the 10 ms set above, so an override also shortens
    // requests that name their own time.
    auto request = transport.invoke<QString>(ActionMethod::updateConfig, nullptr, 120s);
    transport.advance(10ms);
    EXPECT_EQ(tw::test::finishedResult(request), QString());
}

TEST(ClashHandler, ReplyOfTheWrongKindIsLoggedByIdAndTheRequestTimesOut) {
    // A text method answered with a boolean.
    {
        FakeTransport transport;
        tw::test::LogCapture logs;
        auto request = transport.invoke<QString>(ActionMethod::getProxies, nullptr, 5s);
        const Json sent = transport.lastRequest();
        // The id matches an open request, but the data is a boolean where a text is due. Such a
        // reply is logged and must not end the request.
        transport.reply(replyTo(sent, true));
        EXPECT_TRUE(logs.contains(tw::jsonString(sent["id"])));
        EXPECT_FALSE(request.isReady());
        // The refused reply leaves the deadline as it was: the request ends at its own 5 s with
        // the empty text, as if nothing had arrived.
        transport.advance(5s);
        EXPECT_EQ(tw::test::finishedResult(request), QString());
    }
    // A boolean method answered with a text; an "as received" method whose
    // data is not what the boolean requester expects.
    for (const ActionMethod method : {ActionMethod::startListener, ActionMethod::stopLog}) {
        FakeTransport transport;
        tw::test::LogCapture logs;
        // Both methods are asked for a boolean. A text must not be turned into true, so the result
        // after 30 s is the default, false.
        auto request = transport.invoke<bool>(method);
        const Json sent = transport.lastRequest();
        transport.reply(replyTo(sent, "yes"));
        EXPECT_TRUE(logs.contains(tw::jsonString(sent["id"])))
            << tw::enumJsonName(method).toStdString();
        transport.advance(30s);
        EXPECT_FALSE(tw::test::finishedResult(request));
    }
}

TEST(ClashHandler, AsReceivedRepliesPassAnyDataToAnUntypedRequest) {
    FakeTransport transport;
    auto request = transport.invoke<Json>(ActionMethod::startLog);
    // An object is neither a text nor a boolean. A request opened for Json takes it unchanged.
    transport.reply(replyTo(transport.lastRequest(), Json{{"any", 1}}));
    EXPECT_EQ(tw::test::finishedResult(request), (Json{{"any", 1}}));
}

TEST(ClashHandler, ALinkDestroyedWithOpenRequestsEndsThemWithTheirTimeOutResult) {
    // Held by pointer so that the test can destroy the link while its request is open.
    auto transport = std::make_unique<FakeTransport>();
    auto request = transport->invoke<QString>(ActionMethod::getTraffic, nullptr, std::nullopt,
                                              [] { return QStringLiteral("gone"); });
    transport.reset();
    // The clock was not advanced, so it is the destruction that ends the request. The task
    // outlives the link and still has to deliver its result instead of waiting forever.
    EXPECT_EQ(tw::test::awaitTask(request), QStringLiteral("gone"));
}

TEST(ClashHandler, ReplyWithoutAnOpenRequestIsDroppedSilently) {
    FakeTransport transport;
    tw::test::LogCapture logs;
    // One id has the usual beginning but belongs to no request, the other is null. Neither is
    // worth a log line.
    transport.reply(Json{{"method", "getTraffic"}, {"data", "x"}, {"id", "getTraffic#1abc"}});
    transport.reply(Json{{"method", "getTraffic"}, {"data", "x"}, {"id", nullptr}});
    EXPECT_TRUE(logs.lines.isEmpty());
}

TEST(ClashHandler, MessageRepliesReachListenersInOrderOfRegistrationAndArrival) {
    FakeTransport transport;
    tw::test::RecordingListener first(QStringLiteral("1/"));
    tw::test::RecordingListener second(QStringLiteral("2/"));
    // clashMessage() is shared by the tests, and it is given pointers to local objects. They have
    // to be removed before the test returns, or later events would go to listeners that no longer
    // exist.
    tw::clashMessage().addListener(&first);
    tw::clashMessage().addListener(&second);
    // The event is JSON in text form inside the data field, and the id is null because no request
    // asked for it.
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
    // Six messages were sent, and the empty one and the unknown type do not count, which leaves
    // four. The wait looks at the second listener because it is called after the first: once it
    // has all four, so has the other.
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
    // Events are handed on from the event loop, so it gets a turn before the check. Without this,
    // an empty list would prove nothing.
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
    // Runs inside the first event, when the listener registered after this one has not been called
    // yet. That one is taken out, and a new one is added in the middle of the same round.
    remover.onAny = [&] {
        tw::clashMessage().removeListener(&removed);
        tw::clashMessage().addListener(&added);
        // Clears the hook so that the second event leaves the set of listeners alone.
        remover.onAny = nullptr;
    };
    const Json log = Json{{"method", "message"},
                          {"data", Json{{"type", "loaded"}, {"data", "p"}}.dump()},
                          {"id", nullptr}};
    // The same event is sent twice: the first changes the listeners, the second shows who is
    // called afterwards.
    transport.reply(log);
    transport.reply(log);
    EXPECT_TRUE(tw::test::waitUntil([&] { return added.events.size() == 1; }, 2000));
    tw::clashMessage().removeListener(&remover);
    tw::clashMessage().removeListener(&added);
    // The remover gets both events, the removed listener neither, and the added one just the
    // second.
    EXPECT_EQ(remover.events, (QStringList{"r/loaded:p", "r/loaded:p"}));
    EXPECT_TRUE(removed.events.isEmpty());
    EXPECT_EQ(added.events, (QStringList{"a/loaded:p"}));
}

TEST(ClashHandler, AFloodOfEventsIsHandedOnASliceATurnInOrder) {
    // Each event handed on takes a millisecond of the test's clock.
    auto now = std::chrono::steady_clock::time_point{};
    tw::ClashMessage &messages = tw::clashMessage();
    messages.setClock([&now] { return now; });
    // The clock set above refers to a local variable and the message object outlives this test.
    // The destructor puts the real clock back on each way out, and since it is declared after
    // "now" it runs while that variable still exists.
    struct Restore {
        ~Restore() {
            tw::clashMessage().setClock([] { return std::chrono::steady_clock::now(); });
        }
    } restore;
    tw::test::RecordingListener listener;
    listener.onAny = [&now] { now += 1ms; };
    messages.addListener(&listener);
    QStringList expected;
    for (int i = 0; i < 8; ++i) {
        const std::string payload = "line " + std::to_string(i);
        // Added directly to the queue, without a transport, so that the eight events are waiting
        // before the first turn.
        messages.add(
            Json{{"type", "log"}, {"data", {{"LogLevel", "info"}, {"Payload", payload}}}}.dump());
        expected << QStringLiteral("log:") + QString::fromStdString(payload);
    }
    EXPECT_TRUE(listener.events.isEmpty()) << "events are handed on from the event loop";
    // One turn: the events that fit in a slice (the one that crosses its end
    // included), the rest at the next turns.
    const auto turn = [] {
        // Delivers the queued calls of this one object and leaves the rest of the event loop
        // alone, so the test decides when a turn happens.
        QCoreApplication::sendPostedEvents(&tw::clashMessage(), QEvent::MetaCall);
    };
    turn();
    // Event k begins at k ms, so rounding up counts the event that crosses the end. A slice of 2.5
    // ms would take three events: the third begins at 2 ms, inside the slice, and ends at 3 ms.
    const auto perSlice =
        qsizetype(std::chrono::ceil<std::chrono::milliseconds>(tw::ClashMessage::kSlice).count());
    EXPECT_EQ(listener.events, expected.mid(0, perSlice));
    // The bound of 20 turns keeps the test from hanging if the queue does not empty. The checks
    // below then report what is missing.
    for (int i = 0; i < 20 && messages.pendingCount() > 0; ++i)
        turn();
    messages.removeListener(&listener);
    EXPECT_EQ(listener.events, expected);
    EXPECT_EQ(messages.pendingCount(), 0);
}

TEST(ClashWire, RepliesReadFieldByFieldAgreeWithTheRecordReader) {
    // The list mixes replies that both readers must take, with members in another order, an extra
    // member, or data or id left out, with replies of the wrong form.
    const char *replies[] = {
        R"({"method":"getMemory","data":"1","id":"getMemory#1abc"})",
        R"({"id":"x","data":{"a":[1,2]},"method":"getProfile","extra":true})",
        R"({"method":"message","data":"{}"})",
        R"({"method":"startLog","id":null})",
        R"({"method":"getMemory","data":"1","id":7})",      // an id of another kind
        R"({"method":"noSuchMethod","data":"1","id":"a"})", // an unknown method
        R"({"method":5,"data":"1"})",
        R"({"data":"1","id":"a"})",
        R"(["method","getMemory"])",
    };
    for (const char *text : replies) {
        const Json json = Json::parse(text);
        const auto fields = tw::readReplyFields(json);
        // Stays empty when the record reader throws, which turns a refusal into a value that can
        // be compared.
        std::optional<tw::ActionResult> record;
        try {
            record = tw::fromJson<tw::ActionResult>(json);
        } catch (const std::exception &) {
        }
        // Where the field reader gives up, the record reader must also refuse a reply whose id and
        // method are both texts, such as the one with the unknown method. For the others, such as
        // the id 7, its verdict is left open here. The id is looked for first because an array or
        // an object without it cannot be indexed by that key.
        if (!fields) {
            // The record reader decides these; the plain ones it refuses.
            EXPECT_FALSE(record.has_value() && json.contains("id") && json["id"].is_string() &&
                         json["method"].is_string())
                << text;
            continue;
        }
        ASSERT_TRUE(record.has_value()) << text;
        EXPECT_EQ(fields->method, record->method) << text;
        // A reply without data is read as null by the record reader, so a missing field is
        // compared as null.
        EXPECT_EQ(fields->data ? *fields->data : Json(), record->data) << text;
        // A missing id and a null id both count as no id.
        EXPECT_EQ(fields->id.has_value(), record->id.has_value()) << text;
        if (fields->id) {
            EXPECT_EQ(QString::fromUtf8(fields->id->data(), qsizetype(fields->id->size())),
                      *record->id)
                << text;
        }
    }
}

TEST(ClashWire, OnePassReadingAgreesWithTheParserOrLeavesTheLineToIt) {
    struct Case {
        std::string line;
        bool onePass; // read in one pass; otherwise left to the general reader
    };
    // Besides the notes between them, the cases include brackets inside a text, as in "}]", which
    // must not close the array around them, and names in another order with spaces between.
    const Case cases[] = {
        {R"({"method":"getIsInit","data":true,"id":"getIsInit#1abc"})", true},
        {" \t{ \"id\" : \"a\" , \"data\" : \"x\", \"method\" : \"getMemory\" }\t ", true},
        {R"({"method":"getProfile","data":{"a":[1,"}]",{"b":null}],"c":"\"q\""},"id":"x"})", true},
        {R"({"method":"getProfile","data":[],"id":"x"})", true},
        // The engine's own compact form, and near misses of it.
        {R"({"method":"getIsInit","data":false,"id":null})", true},
        {R"({"method":"getMemory","data":"q\"x\\","id":"getMemory#2xy"})", true},
        {R"({"method":"getMemory","data":"\u0031","id":"a"})", true},
        {R"({"method":"getIsInit","data":truex,"id":"a"})", false},
        {R"({"method":"getIsInit","data":true,"id":"a"}})", false},
        {R"({"method":"getIsInit","data":true,"id":"a\"b"})", false},
        {R"({"method":"get\"IsInit","data":true,"id":"a"})", false},
        // Runs of backslashes before a quote: an even run ends the text, an odd one escapes it.
        {R"({"method":"getProfile","data":["a\\","b\\\"c\"",{"d":"\\\\"}],"id":"x"})", true},
        {R"({"method":"getProfile","data":["a\"],"id":"x"})", false},
        {R"({"method":"getProfile","data":-1.5e3,"id":"x"})", true},
        {R"({"method":"getMemory","data":"caf\u00e9 \ud83d\ude00","id":"x"})", true},
        {"{\"method\":\"getMemory\",\"data\":\"caf\xc3\xa9\",\"id\":\"x\"}", true},
        {R"({"method":"startLog","id":null})", true},
        {R"({"method":"message","data":"{\"type\":\"log\"}"})", true},
        {R"({"method":"getMemory","data":"1","id":"a\u0062"})", false}, // escape in the id
        {R"({"met\u0068od":"getMemory","data":"1","id":"a"})", false},  // escape in a name
        {R"({"method":"getMemory","data":"1","id":"a","extra":1})", false},
        {R"({"method":"getMemory","data":"1","data":"2","id":"a"})", false},
        {R"({"method":"getMemory","data":"1","id":7})", false},
        {R"({"method":"noSuchMethod","data":"1","id":"a"})", false},
        {R"({"method":"getMemory","data":tru,"id":"a"})", false},
        {R"({"method":"getMemory","data":"1","id":"a"} x)", false},
        {R"({"method":"getMemory","data":"1","id":"a")", false},
        {R"({"method":"getMemory","data":[1,2,"id":"a"})", false},
        {R"({"method":"getMemory" "data":"1"})", false},
        {"{\"method\":\"getMemory\",\"data\":\"\xff\",\"id\":\"a\"}", false}, // not UTF-8
        {R"(["method","getMemory"])", false},
        {"", false},
    };
    for (const Case &c : cases) {
        // An empty result is no verdict that the line is wrong. Valid lines are turned down too,
        // such as one with an extra member, and are then read by the general parser.
        const auto reply = tw::readReplyLine(c.line);
        // Checked in both directions: taking a line that should be left fails, and so does leaving
        // one that should be read in one pass.
        EXPECT_EQ(reply.has_value(), c.onePass) << c.line;
        if (!reply)
            continue;
        // What it reads is what the parser reads.
        const Json json = Json::parse(c.line);
        // The previous test ties readReplyFields to the record reader, so agreement with it here
        // ties the one-pass reader to both.
        const auto fields = tw::readReplyFields(json);
        ASSERT_TRUE(fields.has_value()) << c.line;
        EXPECT_EQ(reply->method, fields->method) << c.line;
        EXPECT_EQ(reply->data, fields->data ? *fields->data : Json()) << c.line;
        EXPECT_EQ(reply->id, fields->id) << c.line;
    }
}

TEST(ClashWire, ALineIsReadInOnePassOrByTheParserOrSkippedWithItsReason) {
    struct Case {
        std::string line;
        // No value and a null value differ: std::nullopt expects the line to be skipped, while
        // Json() expects a line that is read and whose data is null, as for startLog without data.
        std::optional<Json> data; // none: skipped
        // The default lets most cases leave the id out. The case with a null id has to pass
        // std::nullopt itself.
        std::optional<std::string> id = std::string("a");
    };
    const Case cases[] = {
        {R"({"method":"getMemory","data":"1","id":"a"})", Json("1")},
        {R"({"method":"getMemory","data":"q\"\\\n\u00e9","id":"a"})", Json("q\"\\\n\xc3\xa9")},
        {R"({"method":"startLog","id":null})", Json(), std::nullopt},
        // Left to the parser: an escape in the id, another member.
        {R"({"method":"getMemory","data":"1","id":"\u0061"})", Json("1")},
        {R"({"method":"getMemory","data":[1],"id":"a","extra":1})", Json::array({1})},
        // Bytes that are not UTF-8 become replacement characters.
        {"{\"method\":\"getMemory\",\"data\":\"x\xffy\",\"id\":\"a\"}", Json("x\xef\xbf\xbdy")},
        // The record reader's: an id of another kind.
        {R"({"method":"getMemory","data":"1","id":7})", std::nullopt},
        {R"({"method":"noSuchMethod","data":"1","id":"a"})", std::nullopt},
        {"not json", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases) {
        // The view gets an explicit length, so the end of the line does not depend on a
        // terminating zero.
        const tw::ReadReply read =
            tw::readReply(QByteArrayView(c.line.data(), qsizetype(c.line.size())));
        EXPECT_EQ(read.ok, c.data.has_value()) << c.line;
        if (!c.data) {
            // A skipped line must come with a reason in text form. The wording is not fixed here,
            // just that there is some.
            EXPECT_FALSE(read.problem.isEmpty()) << c.line;
            continue;
        }
        EXPECT_EQ(read.data, *c.data) << c.line;
        EXPECT_EQ(read.id, c.id) << c.line;
    }
}

TEST(ClashWire, LogEventsReadInOnePassAgreeWithTheGeneralReaderOrAreLeftToIt) {
    struct Case {
        const char *text;
        bool onePass; // read without the general reader
    };
    // Several of the refused texts are well-formed JSON: a repeated name, an escape in a name, an
    // extra member or another event type. They are left to the general reader, so refusing them
    // loses nothing.
    const Case cases[] = {
        {R"({"type":"log","data":{"LogLevel":"info","Payload":"[TCP] a --> b:443"}})", true},
        {R"( { "data" : { "Payload" : "x" , "LogLevel" : "warning" } , "type" : "log" } )", true},
        {R"({"type":"log","data":{"LogLevel":"error","Payload":"tab\there \"q\" \\ é"}})", true},
        {R"({"type":"log","data":{"LogLevel":"debug","Payload":null}})", true},
        {R"({"type":"log","data":{"LogLevel":"info"}})", true},
        {R"({"type":"log","data":{"LogLevel":"info","Payload":"\u00e9"}})", true},
        {R"({"type":"log","data":{"LogLevel":"loud","Payload":"x"}})", false},
        {R"({"type":"log","data":{"LogLevel":"info","Payload":7}})", false},
        {R"({"type":"log","data":{"Payload":"x"}})", false},
        {R"({"type":"log","data":{"LogLevel":"info","Payload":"x","More":1}})", false},
        {R"({"type":"log","data":{"LogLevel":"info","LogLevel":"error"}})", false},
        {R"({"type":"log","type":"log","data":{"LogLevel":"info"}})", false},
        {R"({"type":"loaded","data":"provider-a"})", false},
        {R"({"ty\u0070e":"log","data":{"LogLevel":"info"}})", false},
        {R"({"type":"log","data":{"LogLevel":"info"}} trailing)", false},
        {R"({"type":"log","data":{"LogLevel":"info","Payload":"x"})", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const auto fast = tw::readLogEvent(c.text);
        EXPECT_EQ(fast.has_value(), c.onePass);
        if (!fast)
            continue;
        // The general reader gets the event the way a reply carries it, as a Json text and not as
        // a parsed object.
        const auto message = tw::readMessageEvent(Json(std::string(c.text)));
        ASSERT_TRUE(message && message->type == tw::AppMessageType::log);
        const tw::Log general = tw::Log::fromJson(message->data);
        // Both sides are read from the same text and compared with each other, so for a null or
        // missing Payload the test asks for the same result without fixing what it is.
        EXPECT_EQ(fast->logLevel(), general.logLevel());
        EXPECT_EQ(fast->payload(), general.payload());
    }
}

TEST(ClashWire, RequestIdsAreUniqueAndOfTheirForm) {
    const QRegularExpression form(QStringLiteral("^getProxies#\\d{13,}[a-z]{8}$"));
    std::set<std::string> ids;
    // The ids are made in a tight loop, so many can share one time value. The letters then have to
    // keep them apart.
    for (int i = 0; i < 1000; ++i) {
        // The text is copied into a string within this statement, because the id object it comes
        // from is a temporary that ends with it.
        const std::string id(tw::makeRequestId(ActionMethod::getProxies).text());
        EXPECT_TRUE(form.match(QString::fromStdString(id)).hasMatch()) << id;
        ids.insert(id);
    }
    // The set keeps one of each, so a single repeated id would make the size 999.
    EXPECT_EQ(ids.size(), 1000u);
}

} // namespace
