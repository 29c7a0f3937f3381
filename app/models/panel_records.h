#pragma once

// What the app keeps of the panel's answers: sign-in, guest configuration,
// account, subscription, plan catalogue, orders, tickets, invitations, the
// traffic log and the update offer. Each reader
// states whether it is strict (a wrong kind fails the read with
// JsonReadError) or lenient (never fails on a JSON object).

#include "models/record.h"

#include <QList>
#include <QString>

#include <optional>

namespace tw {

struct UserInfo {
    QString email;
    qint64 balance = 0;
    qint64 commissionBalance = 0;
    TW_RECORD(UserInfo)
    static auto fields() {
        return std::tuple{
            field("email", &UserInfo::email, Required),
            field<StrictInt>("balance", &UserInfo::balance, Required),
            fieldKey<StrictInt>("commissionBalance", "commission_balance",
                                &UserInfo::commissionBalance, Required),
        };
    }
};

// The answer of "/user/info": its "data" must be an object.
struct UserInfoResponse {
    UserInfo data;
    TW_RECORD(UserInfoResponse)
    static auto fields() { return std::tuple{field("data", &UserInfoResponse::data, Required)}; }
};

// The plan summary inside a subscription (not the catalogue's Plan). Its text
// form reads "Plan(id: .., name: .., monthPrice: ..)".
struct SubscribePlan {
    qint64 id = 0;
    QString name;
    std::optional<qint64> monthPrice;
    static constexpr std::string_view typeName = "Plan";
    static auto fields() {
        return std::tuple{
            field("id", &SubscribePlan::id),
            field("name", &SubscribePlan::name),
            fieldKey("monthPrice", "month_price", &SubscribePlan::monthPrice),
        };
    }
    // Lenient: every key through SafeTypeConverter; a null name is "未知套餐".
    static SubscribePlan readJson(const Json &j);
    // id 0, the catalogue's "unknownPlan" text, no price.
    static SubscribePlan empty();
};

struct SubscribeInfo {
    std::optional<qint64> expiredAt;
    qint64 u = 0;
    qint64 d = 0;
    qint64 transferEnable = 0;
    SubscribePlan plan;
    std::optional<QString> subscribeUrl;
    std::optional<qint64> resetDay;
    TW_RECORD(SubscribeInfo)
    static auto fields() {
        return std::tuple{
            fieldKey("expiredAt", "expired_at", &SubscribeInfo::expiredAt),
            field("u", &SubscribeInfo::u),
            field("d", &SubscribeInfo::d),
            fieldKey("transferEnable", "transfer_enable", &SubscribeInfo::transferEnable),
            field("plan", &SubscribeInfo::plan),
            fieldKey("subscribeUrl", "subscribe_url", &SubscribeInfo::subscribeUrl),
            fieldKey("resetDay", "reset_day", &SubscribeInfo::resetDay),
        };
    }
    // Lenient: never fails; anything unreadable gives empty().
    static SubscribeInfo readJson(const Json &j);
    static SubscribeInfo empty();
};

struct SubscribeResponse {
    SubscribeInfo data;
    TW_RECORD(SubscribeResponse)
    static auto fields() { return std::tuple{field("data", &SubscribeResponse::data)}; }
    // Never fails: missing, null or non-object "data" gives SubscribeInfo::empty().
    static SubscribeResponse readJson(const Json &j);
};

// One plan of the catalogue, or the plan a customer looks at in detail.
// Prices in hundredths; the traffic allowance in gigabytes.
struct Plan {
    qint64 id = 0;
    qint64 groupId = 0;
    std::optional<qint64> transferEnable;
    std::optional<qint64> deviceLimit;
    QString name;
    std::optional<qint64> speedLimit;
    qint64 show = 0;
    std::optional<qint64> sort;
    qint64 renew = 0;
    std::optional<QString> content;
    std::optional<qint64> monthPrice;
    std::optional<qint64> quarterPrice;
    std::optional<qint64> halfYearPrice;
    std::optional<qint64> yearPrice;
    std::optional<qint64> twoYearPrice;
    std::optional<qint64> threeYearPrice;
    std::optional<qint64> onetimePrice;
    std::optional<qint64> resetPrice;
    std::optional<qint64> resetTrafficMethod;
    std::optional<qint64> capacityLimit;
    qint64 createdAt = 0;
    qint64 updatedAt = 0;
    TW_RECORD(Plan)
    static auto fields() {
        return std::tuple{
            field("id", &Plan::id),
            fieldKey("groupId", "group_id", &Plan::groupId),
            fieldKey("transferEnable", "transfer_enable", &Plan::transferEnable),
            fieldKey("deviceLimit", "device_limit", &Plan::deviceLimit),
            field("name", &Plan::name),
            fieldKey("speedLimit", "speed_limit", &Plan::speedLimit),
            field("show", &Plan::show),
            field("sort", &Plan::sort),
            field("renew", &Plan::renew),
            field("content", &Plan::content),
            fieldKey("monthPrice", "month_price", &Plan::monthPrice),
            fieldKey("quarterPrice", "quarter_price", &Plan::quarterPrice),
            fieldKey("halfYearPrice", "half_year_price", &Plan::halfYearPrice),
            fieldKey("yearPrice", "year_price", &Plan::yearPrice),
            fieldKey("twoYearPrice", "two_year_price", &Plan::twoYearPrice),
            fieldKey("threeYearPrice", "three_year_price", &Plan::threeYearPrice),
            fieldKey("onetimePrice", "onetime_price", &Plan::onetimePrice),
            fieldKey("resetPrice", "reset_price", &Plan::resetPrice),
            fieldKey("resetTrafficMethod", "reset_traffic_method", &Plan::resetTrafficMethod),
            fieldKey("capacityLimit", "capacity_limit", &Plan::capacityLimit),
            fieldKey("createdAt", "created_at", &Plan::createdAt),
            fieldKey("updatedAt", "updated_at", &Plan::updatedAt),
        };
    }
    // Numbers leniently; "name" a required text, "content" a text or null.
    static Plan readJson(const Json &j);
    // The plan as "/user/plan/fetch" answers it: never fails. Numbers
    // leniently (none or 0 when unreadable), any non-null "name" in its text
    // form; "transfer_enable" is always set (0 when unreadable); "content",
    // "show", "sort" and the limits are not read. A non-object or an
    // unreadable object gives detailFallback().
    static Plan readDetailJson(const Json &j);
    // Named "解析失败", no prices.
    static Plan detailFallback();
    // "show" and "renew" as booleans, every other field as stored.
    Json writeJson() const;
    // The stand-in of an order whose plan cannot be read: "未知套餐", a
    // traffic allowance of 0, every other optional field none.
    static Plan placeholder();
};

struct PlanResponse {
    QList<Plan> data;
    TW_RECORD(PlanResponse)
    static auto fields() { return std::tuple{field("data", &PlanResponse::data, Required)}; }
};

// An order's plan: the placeholder whenever the value is not a readable plan.
struct LenientPlanCodec {
    static Json write(const Plan &p) { return p.writeJson(); }
    static Plan read(const Json &j);
    static QString text(const Plan &p) { return toString(p); }
    static size_t hash(const Plan &p) { return recordHash(p); }
};

struct Order {
    std::optional<qint64> inviteUserId;
    qint64 planId = 0;
    std::optional<qint64> couponId;
    std::optional<qint64> paymentId;
    qint64 type = 0;
    QString period;
    QString tradeNo;
    std::optional<QString> callbackNo;
    qint64 totalAmount = 0;
    std::optional<qint64> handlingAmount;
    std::optional<qint64> discountAmount;
    std::optional<qint64> surplusAmount;
    std::optional<qint64> refundAmount;
    std::optional<qint64> balanceAmount;
    std::optional<QList<qint64>> surplusOrderIds;
    qint64 status = 0;
    qint64 commissionStatus = 0;
    qint64 commissionBalance = 0;
    std::optional<qint64> actualCommissionBalance;
    std::optional<qint64> paidAt;
    qint64 createdAt = 0;
    qint64 updatedAt = 0;
    Plan plan = Plan::placeholder();
    TW_RECORD(Order)
    static auto fields() {
        return std::tuple{
            fieldKey<StrictInt>("inviteUserId", "invite_user_id", &Order::inviteUserId),
            fieldKey<StrictInt>("planId", "plan_id", &Order::planId),
            fieldKey<StrictInt>("couponId", "coupon_id", &Order::couponId),
            fieldKey<StrictInt>("paymentId", "payment_id", &Order::paymentId),
            field<StrictInt>("type", &Order::type),
            field("period", &Order::period),
            fieldKey("tradeNo", "trade_no", &Order::tradeNo),
            fieldKey("callbackNo", "callback_no", &Order::callbackNo),
            fieldKey<StrictInt>("totalAmount", "total_amount", &Order::totalAmount),
            fieldKey<StrictInt>("handlingAmount", "handling_amount", &Order::handlingAmount),
            fieldKey<StrictInt>("discountAmount", "discount_amount", &Order::discountAmount),
            fieldKey<StrictInt>("surplusAmount", "surplus_amount", &Order::surplusAmount),
            fieldKey<StrictInt>("refundAmount", "refund_amount", &Order::refundAmount),
            fieldKey<StrictInt>("balanceAmount", "balance_amount", &Order::balanceAmount),
            fieldKey<StrictInt>("surplusOrderIds", "surplus_order_ids", &Order::surplusOrderIds),
            field<StrictInt>("status", &Order::status),
            fieldKey<StrictInt>("commissionStatus", "commission_status", &Order::commissionStatus),
            fieldKey<StrictInt>("commissionBalance", "commission_balance",
                                &Order::commissionBalance),
            fieldKey<StrictInt>("actualCommissionBalance", "actual_commission_balance",
                                &Order::actualCommissionBalance),
            fieldKey<StrictInt>("paidAt", "paid_at", &Order::paidAt),
            fieldKey<StrictInt>("createdAt", "created_at", &Order::createdAt),
            fieldKey<StrictInt>("updatedAt", "updated_at", &Order::updatedAt),
            field<LenientPlanCodec>("plan", &Order::plan),
        };
    }
};

struct OrderResponse {
    QList<Order> data;
    TW_RECORD(OrderResponse)
    static auto fields() { return std::tuple{field("data", &OrderResponse::data, Required)}; }
};

struct TicketMessage {
    std::optional<qint64> id;
    std::optional<qint64> userId;
    std::optional<qint64> ticketId;
    QString message;
    qint64 createdAt = 0;
    std::optional<qint64> updatedAt;
    bool isMe = false;
    TW_RECORD(TicketMessage)
    static auto fields() {
        return std::tuple{
            field<StrictInt>("id", &TicketMessage::id),
            fieldKey<StrictInt>("userId", "user_id", &TicketMessage::userId),
            fieldKey<StrictInt>("ticketId", "ticket_id", &TicketMessage::ticketId),
            field("message", &TicketMessage::message),
            fieldKey<StrictInt>("createdAt", "created_at", &TicketMessage::createdAt),
            fieldKey<StrictInt>("updatedAt", "updated_at", &TicketMessage::updatedAt),
            fieldKey("isMe", "is_me", &TicketMessage::isMe),
        };
    }
};

// A ticket's conversation: object items are read strictly, any other item
// becomes an empty message by someone else at time 0.
struct TicketMessagesCodec {
    using List = std::optional<QList<TicketMessage>>;
    static Json write(const List &v) { return JsonCodec<List>::write(v); }
    static List read(const Json &j);
    static QString text(const List &v) { return JsonCodec<List>::text(v); }
    static size_t hash(const List &v) { return JsonCodec<List>::hash(v); }
};

struct Ticket {
    qint64 id = 0;
    std::optional<qint64> userId;
    QString subject;
    qint64 level = 0;
    qint64 status = 0;
    std::optional<qint64> replyStatus;
    qint64 createdAt = 0;
    std::optional<qint64> updatedAt;
    std::optional<QList<TicketMessage>> message;
    TW_RECORD(Ticket)
    static auto fields() {
        return std::tuple{
            field<StrictInt>("id", &Ticket::id),
            fieldKey<StrictInt>("userId", "user_id", &Ticket::userId),
            field("subject", &Ticket::subject),
            field<StrictInt>("level", &Ticket::level),
            field<StrictInt>("status", &Ticket::status),
            fieldKey<StrictInt>("replyStatus", "reply_status", &Ticket::replyStatus),
            fieldKey<StrictInt>("createdAt", "created_at", &Ticket::createdAt),
            fieldKey<StrictInt>("updatedAt", "updated_at", &Ticket::updatedAt),
            field<TicketMessagesCodec>("message", &Ticket::message),
        };
    }
};

struct InviteCode {
    qint64 id = 0;
    qint64 userId = 0;
    QString code;
    qint64 status = 0;
    qint64 pv = 0;
    qint64 createdAt = 0;
    qint64 updatedAt = 0;
    TW_RECORD(InviteCode)
    static auto fields() {
        return std::tuple{
            field("id", &InviteCode::id),
            fieldKey("userId", "user_id", &InviteCode::userId),
            field("code", &InviteCode::code),
            field("status", &InviteCode::status),
            field("pv", &InviteCode::pv),
            fieldKey("createdAt", "created_at", &InviteCode::createdAt),
            fieldKey("updatedAt", "updated_at", &InviteCode::updatedAt),
        };
    }
    // Lenient: integers from integers, texts and booleans, else 0.
    static InviteCode readJson(const Json &j);
};

// "stat" by position: invited users, total commission, pending commission,
// commission rate in percent.
struct InviteCodeResponse {
    QList<InviteCode> codes;
    QList<qint64> stat;
    TW_RECORD(InviteCodeResponse)
    static auto fields() {
        return std::tuple{field("codes", &InviteCodeResponse::codes),
                          field("stat", &InviteCodeResponse::stat)};
    }
    // Strict lists; a "stat" item whose text form is no integer raises
    // PanelFormatError.
    static InviteCodeResponse readJson(const Json &j);
};

struct TrafficLog {
    qint64 u = 0;
    qint64 d = 0;
    qint64 recordAt = 0;
    QString serverRate = QStringLiteral("1.0");
    TW_RECORD(TrafficLog)
    static auto fields() {
        return std::tuple{
            field("u", &TrafficLog::u),
            field("d", &TrafficLog::d),
            fieldKey("recordAt", "record_at", &TrafficLog::recordAt),
            fieldKey("serverRate", "server_rate", &TrafficLog::serverRate),
        };
    }
    // Lenient: never fails on a JSON object.
    static TrafficLog readJson(const Json &j);
};

// The sign-in answer's "data": the token that later calls carry.
struct AuthData {
    QString authData;
    TW_RECORD(AuthData)
    static auto fields() {
        return std::tuple{fieldKey("authData", "auth_data", &AuthData::authData, NoText)};
    }
    // Lenient: a missing or non-text "auth_data" gives the empty text; never
    // fails.
    static AuthData readJson(const Json &j);
};

// The panel's guest configuration, as the registration page needs it.
struct GuestConfig {
    bool emailVerify = false; // "is_email_verify" is the integer 1
    bool inviteForce = false; // "is_invite_force" is the integer 1
    // The allowed e-mail domains, each beginning with "@", in the panel's order.
    QList<QString> emailWhitelistSuffix;
    TW_RECORD(GuestConfig)
    static auto fields() {
        return std::tuple{
            fieldKey("emailVerify", "is_email_verify", &GuestConfig::emailVerify),
            fieldKey("inviteForce", "is_invite_force", &GuestConfig::inviteForce),
            fieldKey("emailWhitelistSuffix", "email_whitelist_suffix",
                     &GuestConfig::emailWhitelistSuffix),
        };
    }
    // Lenient: a flag is set only by the integer 1 (a text "1" or a boolean
    // does not count); a domain list that is no list gives none; its items
    // are turned into text (null: the empty text), empty ones dropped and
    // the rest given a leading "@" unless they have one. Never fails on a
    // JSON object.
    static GuestConfig readJson(const Json &j);
};

// The normalised update manifest: what is offered and where to get it.
struct AppUpdate {
    QString version = QStringLiteral("1.0.0");
    QString body = QStringLiteral("新版本发布");
    std::optional<QString> downloadUrl;
    TW_RECORD(AppUpdate)
    static auto fields() {
        return std::tuple{
            field("version", &AppUpdate::version),
            field("body", &AppUpdate::body),
            fieldKey("downloadUrl", "download_url", &AppUpdate::downloadUrl),
        };
    }
};

} // namespace tw
