// Panel records: which keys each reader accepts, how it falls back, and what
// the writers give back.

#include "models/panel_convert.h"
#include "models/panel_records.h"
#include "models/panel_remote_config.h"
#include "models/panel_texts.h"

#include "json_text.h"
#include "l10n/message_lookup.h"
#include "process_wide_environment.h"

#include <gtest/gtest.h>

using namespace tw;
using namespace tw::test;

namespace {

// The panel's texts come from the catalogue.
const auto *const kPanelRecordsTestEnvironment = ::testing::AddGlobalTestEnvironment(
    new tw::test::ProcessWideEnvironment<tw::l10n::MessageLookup>);
} // namespace

// One table drives all the converters so that their differences stand side by side. safeToInt
// refuses booleans, while safeIntFromJson reads them as 1 and 0. safeIntFromJsonRequired gives the
// same numbers as safeIntFromJson but 0 where that one has no value. boolToInt takes numbers and
// booleans and gives 0 for text, even for text that holds a number.
TEST(PanelConvert, LenientIntegerReaders) {
    using namespace SafeTypeConverter;
    using namespace PlanInt;
    // An empty optional means that the converter refuses the value; the two plain integers belong
    // to converters that answer 0 instead.
    struct Case {
        const char *value;
        std::optional<qint64> safe;
        std::optional<qint64> plan;
        qint64 planRequired;
        qint64 boolInt;
    };
    // Numbers and texts follow different rules. The number -2.9 is cut toward zero to -2, not
    // rounded down to -3, yet the text "1.5" is refused outright. Text may have spaces around it
    // and may be hexadecimal: "0x1F" is 16 + 15 = 31. Too large a real number such as 1e30 is
    // refused, whereas too large an integer is saturated.
    const QList<Case> cases = {
        {"null", std::nullopt, std::nullopt, 0, 0},
        {"7", 7, 7, 7, 7},
        {"-2.9", -2, -2, -2, -2},
        {"true", std::nullopt, 1, 1, 1},
        {"false", std::nullopt, 0, 0, 0},
        {"\" 12 \"", 12, 12, 12, 0},
        {"\"0x1F\"", 31, 31, 31, 0},
        {"\"1.5\"", std::nullopt, std::nullopt, 0, 0},
        {"\"abc\"", std::nullopt, std::nullopt, 0, 0},
        {"[1]", std::nullopt, std::nullopt, 0, 0},
        {"{}", std::nullopt, std::nullopt, 0, 0},
        {"1e30", std::nullopt, std::nullopt, 0, 0},
        // An integer beyond the 64-bit range is the largest one, not a negative.
        {"18446744073709551615", INT64_MAX, INT64_MAX, INT64_MAX, INT64_MAX},
    };
    for (const auto &c : cases) {
        // A text the app's reader refuses is recorded as a failure inside j, which then returns a
        // default Json, so the loop still goes through the remaining rows.
        const Json v = j(c.value);
        EXPECT_EQ(safeToInt(v), c.safe) << c.value;
        EXPECT_EQ(safeIntFromJson(v), c.plan) << c.value;
        EXPECT_EQ(safeIntFromJsonRequired(v), c.planRequired) << c.value;
        EXPECT_EQ(boolToInt(v), c.boolInt) << c.value;
    }
    // The text of a real number keeps its fraction, so 2.0 does not become "2". List elements are
    // joined with a comma and a space, and texts inside the list lose their quotes.
    EXPECT_EQ(safeToString(j("2.0")), QStringLiteral("2.0"));
    EXPECT_EQ(safeToString(j("[1,\"a\"]")), QStringLiteral("[1, a]"));
    EXPECT_EQ(safeToString(j("null")), std::nullopt);
    EXPECT_TRUE(safeToMap(j("{\"a\":1}")).has_value());
    EXPECT_FALSE(safeToMap(j("[1]")).has_value());
}

// No conversion or fallback takes place here: a balance given as text, a missing email and a data
// member that is a list each raise JsonReadError.
TEST(PanelRecords, UserInfoIsStrict) {
    const auto info = fromJson<UserInfoResponse>(
        j(R"({"data":{"email":"a@b.c","balance":100,"commission_balance":5}})"));
    EXPECT_EQ(info.data.email, QStringLiteral("a@b.c"));
    EXPECT_EQ(info.data.commissionBalance, 5);
    EXPECT_THROW(fromJson<UserInfoResponse>(
                     j(R"({"data":{"email":"a@b.c","balance":"1","commission_balance":5}})")),
                 JsonReadError);
    EXPECT_THROW(fromJson<UserInfoResponse>(j(R"({"data":{"balance":1,"commission_balance":5}})")),
                 JsonReadError);
    EXPECT_THROW(fromJson<UserInfoResponse>(j(R"({"data":[1]})")), JsonReadError);
}

// Each row pairs a text with a lambda that captures nothing, so it converts to a plain function
// pointer and one table can cover several record types. Writing the record back with toJson or
// recordToJson merely gives the lambdas a common return type; the read is expected to throw before
// that.
TEST(PanelRecords, StrictIntegersRefuseRealNumbers) {
    // Integers of the strict readers are JSON integers only: 12.5 and 100.0
    // are type failures, not truncated.
    const QList<std::pair<const char *, Json (*)(const Json &)>> cases = {
        {R"({"data":{"email":"a","balance":1.0,"commission_balance":5}})",
         [](const Json &v) { return toJson(fromJson<UserInfoResponse>(v)); }},
        {R"({"data":{"email":"a","balance":1,"commission_balance":2.5}})",
         [](const Json &v) { return toJson(fromJson<UserInfoResponse>(v)); }},
        {R"({"total_amount":12.5})", [](const Json &v) { return toJson(fromJson<Order>(v)); }},
        {R"({"total_amount":100.0})", [](const Json &v) { return toJson(fromJson<Order>(v)); }},
        {R"({"paid_at":1.5})", [](const Json &v) { return toJson(fromJson<Order>(v)); }},
        {R"({"surplus_order_ids":[1,2.0]})",
         [](const Json &v) { return toJson(fromJson<Order>(v)); }},
        {R"({"id":2.5})", [](const Json &v) { return recordToJson(fromJson<Ticket>(v)); }},
        {R"({"reply_status":1.0})",
         [](const Json &v) { return recordToJson(fromJson<Ticket>(v)); }},
        {R"({"message":[{"created_at":1.5}]})",
         [](const Json &v) { return recordToJson(fromJson<Ticket>(v)); }},
    };
    for (const auto &[text, read] : cases) {
        try {
            read(j(text));
            // Reached only when the read did not throw. ADD_FAILURE is not fatal, so the other
            // rows still run.
            ADD_FAILURE() << "read: " << text;
        } catch (const JsonReadError &e) {
            EXPECT_EQ(e.kind(), JsonReadError::Kind::WrongType) << text;
            // Only the end of the message is compared, so text in front of it may vary without
            // breaking the test.
            EXPECT_TRUE(std::string(e.what()).ends_with("expected an integer, found a real number"))
                << e.what();
        }
    }
    // Integers themselves read, also beyond the range (saturated).
    EXPECT_EQ(fromJson<Order>(j(R"({"total_amount":12})")).totalAmount, 12);
    // 18446744073709551615 is 2^64 - 1, which does not fit a signed 64-bit integer, so the reader
    // stops at the maximum instead of wrapping to -1.
    EXPECT_EQ(fromJson<Order>(j(R"({"paid_at":18446744073709551615})")).paidAt, INT64_MAX);
}

// The same kinds of value that make the user info reader throw are converted here: the text "1024"
// gives 1024 and 2048.9 gives 2048. The plan's null name is replaced by the catalogue's text, so a
// caller always has a name to show in this case.
TEST(PanelRecords, SubscriptionReadsLeniently) {
    const auto info = SubscribeInfo::readJson(j(
        R"({"u":"1024","d":2048.9,"transfer_enable":true,"plan":{"id":"3","name":null,"month_price":"1990"},
              "subscribe_url":"https://s","reset_day":"5","expired_at":null})"));
    EXPECT_EQ(info.u, 1024);
    EXPECT_EQ(info.d, 2048);
    // A boolean is no integer for this field, so true ends as the fallback 0. The catalogue plan
    // differs: there a price of true reads as 1.
    EXPECT_EQ(info.transferEnable, 0);
    EXPECT_EQ(info.plan.id, 3);
    EXPECT_EQ(info.plan.name, QStringLiteral("未知套餐"));
    EXPECT_EQ(info.plan.monthPrice, 1990);
    EXPECT_EQ(info.resetDay, 5);
    // A null expiry stays absent rather than becoming 0, so it can be told from a real time stamp.
    EXPECT_FALSE(info.expiredAt.has_value());
    EXPECT_EQ(toString(info.plan), QStringLiteral("Plan(id: 3, name: 未知套餐, monthPrice: 1990)"));

    // A missing plan takes the catalogue's word; so does a plan that is no object.
    EXPECT_EQ(SubscribeInfo::readJson(j(R"({"u":1})")).plan.name, panelUnknownPlanText());
    EXPECT_EQ(SubscribeInfo::readJson(j(R"({"plan":"gold"})")).plan, SubscribePlan::empty());

    // In none of these bodies does data hold an object: it is a list, null, missing or a text, or
    // the body itself is no object. Reading must not throw but give the empty subscription, whose
    // plan carries the catalogue's name.
    for (const char *body :
         {R"({"data":[1]})", R"({"data":null})", R"({})", R"("text")", R"({"data":"x"})"}) {
        const auto response = SubscribeResponse::readJson(j(body));
        EXPECT_EQ(response.data, SubscribeInfo::empty()) << body;
        EXPECT_EQ(response.data.plan.name, panelUnknownPlanText());
    }
}

TEST(PanelRecords, SubscriptionWritesItsKeysInOrder) {
    SubscribeInfo info = SubscribeInfo::empty();
    info.u = 5;
    info.subscribeUrl = QStringLiteral("https://s");
    const Json written = toJson(SubscribeResponse{info});
    // Comparing the dumped text, not the Json value, is what pins the order of the keys. It also
    // shows that absent values are written as null instead of being left out. The plan's name is
    // spliced in from the catalogue, so the expected text follows a change of that wording.
    EXPECT_EQ(
        dumpJson(written),
        QStringLiteral(
            R"({"data":{"expired_at":null,"u":5,"d":0,"transfer_enable":0,"plan":{"id":0,"name":")") +
            panelUnknownPlanText() +
            QStringLiteral(
                R"(","month_price":null},"subscribe_url":"https://s","reset_day":null}})"));
    // The round trip holds because the nulls written for absent values read back as absent.
    EXPECT_EQ(SubscribeResponse::readJson(written).data, info);
}

TEST(PanelRecords, CataloguePlanReadsNumbersLenientlyAndWritesFlagsAsBooleans) {
    const Plan plan =
        Plan::readJson(j(R"({"id":"4","group_id":2.7,"name":"Gold","show":true,"renew":"1",
        "month_price":"1990","quarter_price":"n/a","year_price":true,"content":null,"created_at":"x"})"));
    EXPECT_EQ(plan.id, 4);
    EXPECT_EQ(plan.groupId, 2);
    // Flags are stricter than the prices: true gives 1, but the text "1" in renew gives 0,
    // although the text "1990" is accepted as a price.
    EXPECT_EQ(plan.show, 1);
    EXPECT_EQ(plan.renew, 0);
    EXPECT_EQ(plan.monthPrice, 1990);
    // A price that cannot be read is left absent, while an unreadable created_at falls back to 0.
    EXPECT_EQ(plan.quarterPrice, std::nullopt);
    EXPECT_EQ(plan.yearPrice, 1);
    EXPECT_EQ(plan.createdAt, 0);
    const Json written = plan.writeJson();
    EXPECT_EQ(written["show"], true);
    EXPECT_EQ(written["renew"], false);
    // Pins the number of written keys, so adding or removing one in the writer needs a change
    // here.
    EXPECT_EQ(written.size(), 22u);
    EXPECT_EQ(written.begin().key(), "id");
    // The flags were written as booleans, and the reader turns them back into 1 and 0, so the plan
    // survives unchanged.
    EXPECT_EQ(Plan::readJson(written), plan);

    EXPECT_THROW(Plan::readJson(j(R"({"id":1})")), JsonReadError);   // name required
    EXPECT_THROW(Plan::readJson(j(R"({"name":5})")), JsonReadError); // name a text
    EXPECT_THROW(Plan::readJson(j(R"({"name":"a","content":[1]})")), JsonReadError);
    // A single bad entry fails the whole list: the first plan is valid, but the second has no
    // name. A null list fails as well, unlike null data in a subscription response.
    EXPECT_THROW(fromJson<PlanResponse>(j(R"({"data":[{"name":"a"},{"id":2}]})")), JsonReadError);
    EXPECT_THROW(fromJson<PlanResponse>(j(R"({"data":null})")), JsonReadError);
}

TEST(PanelRecords, OrderIsStrictButItsPlanIsNot) {
    const Order order =
        fromJson<Order>(j(R"({"plan_id":2,"period":null,"trade_no":"T1","total_amount":100,
        "surplus_order_ids":[1,2],"status":3,"plan":"gold"})"));
    EXPECT_EQ(order.tradeNo, QStringLiteral("T1"));
    EXPECT_EQ(order.period, QString());
    // A plan that is no object does not fail the order, although a wrong type in the order's own
    // fields does.
    EXPECT_EQ(order.plan, Plan::placeholder());
    EXPECT_EQ(order.plan.name, QStringLiteral("未知套餐"));
    // The placeholder: zeros for the ids, flags, times and traffic allowance, none elsewhere.
    EXPECT_EQ(order.plan.id, 0);
    EXPECT_EQ(order.plan.groupId, 0);
    EXPECT_EQ(order.plan.transferEnable, 0);
    EXPECT_EQ(order.plan.show, 0);
    EXPECT_EQ(order.plan.renew, 0);
    EXPECT_EQ(order.plan.createdAt, 0);
    EXPECT_FALSE(order.plan.deviceLimit.has_value());
    EXPECT_FALSE(order.plan.monthPrice.has_value());
    EXPECT_FALSE(order.plan.content.has_value());
    EXPECT_EQ(toJson(order)["plan"]["transfer_enable"], 0);
    EXPECT_EQ(order.surplusOrderIds, (QList<qint64>{1, 2}));
    // An object without a name is refused by the plan reader, and the order then takes the whole
    // placeholder, so the id 1 is dropped too. With a name present, the plan is kept.
    EXPECT_EQ(fromJson<Order>(j(R"({"plan":{"id":1}})")).plan, Plan::placeholder());
    EXPECT_EQ(fromJson<Order>(j(R"({"plan":{"id":1,"name":"A"}})")).plan.name, QStringLiteral("A"));

    EXPECT_THROW(fromJson<Order>(j(R"({"total_amount":"100"})")), JsonReadError);
    EXPECT_THROW(fromJson<Order>(j(R"({"surplus_order_ids":["1"]})")), JsonReadError);
    EXPECT_THROW(fromJson<Order>(j(R"({"trade_no":5})")), JsonReadError);

    // The outer braces build the response and the inner ones its list of orders.
    const Json written = toJson(OrderResponse{{order}});
    EXPECT_EQ(written["data"][0].size(), 23u);
    EXPECT_EQ(written["data"][0]["plan"]["show"], false);
    // The placeholder plan must survive writing and reading as well, or the two orders would
    // differ.
    EXPECT_EQ(fromJson<OrderResponse>(written).data.first(), order);
}

// An entry that is no object keeps its place in the list as a default message, so the positions of
// the others do not shift. An entry that is an object is read strictly: is_me given as 1 instead
// of a boolean throws.
TEST(PanelRecords, TicketMessagesThatAreNoObjectsBecomeEmpty) {
    const Ticket t = fromJson<Ticket>(j(R"({"id":1,"subject":null,"message":["text",
        {"message":"hi","created_at":5,"is_me":true}]})"));
    // These two checks are fatal on purpose: the lines after them dereference the optional and
    // index the list.
    ASSERT_TRUE(t.message.has_value());
    ASSERT_EQ(t.message->size(), 2);
    EXPECT_EQ(t.message->at(0), TicketMessage{});
    EXPECT_FALSE(t.message->at(0).isMe);
    EXPECT_EQ(t.message->at(1).message, QStringLiteral("hi"));
    EXPECT_TRUE(t.message->at(1).isMe);
    // A missing list stays absent instead of becoming an empty one.
    EXPECT_FALSE(fromJson<Ticket>(j(R"({"id":1})")).message.has_value());
    EXPECT_THROW(fromJson<Ticket>(j(R"({"message":"x"})")), JsonReadError);
    EXPECT_THROW(fromJson<Ticket>(j(R"({"message":[{"is_me":1}]})")), JsonReadError);
}

TEST(PanelRecords, InvitationsAndTheirStatistics) {
    // The code's own fields never throw here: the number 123 becomes text and true becomes 1. A
    // real number is not truncated, so pv of 1.5 falls back to 0, not to 1.
    const InviteCode code =
        InviteCode::readJson(j(R"({"id":"3","code":123,"created_at":true,"pv":1.5,"status":"x"})"));
    EXPECT_EQ(code.id, 3);
    EXPECT_EQ(code.code, QStringLiteral("123"));
    EXPECT_EQ(code.createdAt, 1);
    EXPECT_EQ(code.pv, 0);
    EXPECT_EQ(code.status, 0);

    const auto response =
        InviteCodeResponse::readJson(j(R"({"codes":[{"code":"A"}],"stat":[3,"1200","0",10]})"));
    // Statistics may mix integers with texts that hold integers; order and zeros are kept.
    EXPECT_EQ(response.stat, (QList<qint64>{3, 1200, 0, 10}));
    // The two error types separate two faults. An element of stat that is no integer, such as
    // "abc" or 1.0, raises PanelFormatError, while a wrong shape, such as a code that is no object
    // or a stat that is no list, raises JsonReadError.
    EXPECT_THROW(InviteCodeResponse::readJson(j(R"({"codes":[],"stat":["abc"]})")),
                 PanelFormatError);
    EXPECT_THROW(InviteCodeResponse::readJson(j(R"({"codes":[],"stat":[1.0]})")), PanelFormatError);
    EXPECT_THROW(InviteCodeResponse::readJson(j(R"({"codes":["A"],"stat":[]})")), JsonReadError);
    EXPECT_THROW(InviteCodeResponse::readJson(j(R"({"codes":[],"stat":{}})")), JsonReadError);
}

TEST(PanelRecords, TrafficLogNeverFails) {
    const TrafficLog a =
        TrafficLog::readJson(j(R"({"u":"10","d":2.9,"record_at":null,"server_rate":1.5})"));
    EXPECT_EQ(a.u, 10);
    EXPECT_EQ(a.d, 2);
    EXPECT_EQ(a.recordAt, 0);
    EXPECT_EQ(a.serverRate, QStringLiteral("1.5"));
    // The rate is kept as text. It falls back to "1.0" when the key is missing, but an integer 1
    // reads as "1", without a fraction. The list given for u must not throw either.
    EXPECT_EQ(TrafficLog::readJson(j(R"({"u":[1]})")).serverRate, QStringLiteral("1.0"));
    EXPECT_EQ(TrafficLog::readJson(j(R"({"server_rate":1})")).serverRate, QStringLiteral("1"));
}

TEST(PanelRemoteConfig, StrictReader) {
    const char *good =
        R"({"host_source":"https://w","Customer":"","crisp":"id","InviteLink":"https://i?c=",
        "UpdateUrl":"https://u","notice":1,"exchange":2,"TrafficDetails":0,"OnlineTicket":1,
        "hosts":["https://a"],"Carousel":[{"Carouselimages":"https://img","Carouseladdress":"https://go"}],
        "Authentication":"x"})";
    const RemoteConfig config = fromJson<RemoteConfig>(j(good));
    EXPECT_EQ(config.exchange, 2);
    EXPECT_EQ(config.carousel.first().carouselAddress, QStringLiteral("https://go"));
    EXPECT_TRUE(config.campusHosts.isEmpty());
    const Json written = toJson(config);
    // Authentication is demanded by the reader but not written, so the written form cannot be read
    // back as it stands.
    EXPECT_FALSE(written.contains("Authentication"));
    EXPECT_EQ(written.begin().key(), "host_source");

    // Each row breaks one key of the good text. The integers refuse text, booleans and real
    // numbers, even 2.0; the Carousel entry lacks its address; and null does not stand for a
    // missing text.
    const QList<std::pair<const char *, Json>> broken = {
        {"notice", Json("1")},
        {"notice", Json(1.5)},
        {"exchange", Json(2.0)},
        {"TrafficDetails", Json(0.5)},
        {"OnlineTicket", Json(true)},
        {"hosts", Json("https://a")},
        {"Carousel", Json::array({Json{{"Carouselimages", "x"}}})},
        {"Authentication", Json(nullptr)},
        {"Authentication", Json(1)},
        {"crisp", Json(nullptr)},
    };
    for (const auto &[key, value] : broken) {
        // The good text is parsed afresh for each row, so that only the one replaced key can cause
        // the error.
        Json bad = j(good);
        bad[key] = value;
        EXPECT_THROW(fromJson<RemoteConfig>(bad), JsonReadError) << key;
    }
    // Leaving the key out is a separate case from the null and the number tried above.
    Json noAuth = j(good);
    noAuth.erase("Authentication");
    EXPECT_THROW(fromJson<RemoteConfig>(noAuth), JsonReadError);
    Json campus = j(good);
    // This key may be missing, which gives an empty list as checked above; when present, its
    // entries are kept as they are.
    campus["campusHosts"] = Json::array({"10.0.0.1 portal.campus"});
    EXPECT_EQ(fromJson<RemoteConfig>(campus).campusHosts, QList<QString>{"10.0.0.1 portal.campus"});
}
