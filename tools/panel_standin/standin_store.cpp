#include "standin_store.h"

#include <chrono>
#include <random>

namespace standin {

// Whole seconds since the Unix epoch, with the fraction dropped. It reads the wall clock, so a
// clock adjustment can make a later call return a smaller value.
int64_t nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Returns two lowercase hex digits for each byte asked for, so randomHex(16) gives 32 characters
// and 0 gives an empty string. The engine is seeded once, on the first call, and shared by later
// calls.
std::string randomHex(size_t bytes) {
    static std::mutex mutex;
    static std::random_device device;
    static std::mt19937_64 engine(device());
    // Drawing a number changes the engine's state, so concurrent callers have to take turns.
    std::lock_guard lock(mutex);
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < bytes; ++i) {
        // Keeps the low 8 bits of a 64-bit draw. A value of 0xa7 then gives 'a' from the high four
        // bits and '7' from the low four.
        const auto b = unsigned(engine() & 0xff);
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Turns each group of three bytes into four characters of 6 bits and pads the last group with '=',
// so the length is a multiple of four: "Man" gives "TWFu", "Ma" gives "TWE=" and "M" gives "TQ==".
// Empty input gives an empty string.
std::string base64Encode(const std::string &data) {
    static const char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Written as an addition because size() - 2 would wrap around to a huge unsigned value for
    // inputs shorter than two bytes.
    while (i + 2 < data.size()) {
        // The uint8_t casts matter where char is signed: a byte such as 0xE4 would otherwise widen
        // to a negative number and spill ones over the neighbouring bits.
        const uint32_t n =
            (uint8_t(data[i]) << 16) | (uint8_t(data[i + 1]) << 8) | uint8_t(data[i + 2]);
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += alphabet[(n >> 6) & 63];
        out += alphabet[n & 63];
        i += 3;
    }
    // The loop leaves zero, one or two bytes, and zero needs no further output. For "M", n is
    // 0x4D0000, whose top two 6-bit groups are 19 and 16, giving "TQ" before the padding.
    if (i + 1 == data.size()) {
        const uint32_t n = uint8_t(data[i]) << 16;
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += "==";
    } else if (i + 2 == data.size()) {
        // Two bytes fill 16 of the 18 bits in three characters, and the last two bits stay zero.
        // For "Ma" the groups are 19, 22 and 4, giving "TWE".
        const uint32_t n = (uint8_t(data[i]) << 16) | (uint8_t(data[i + 1]) << 8);
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += alphabet[(n >> 6) & 63];
        out += '=';
    }
    return out;
}

namespace {

// Prices are Json rather than integers so that a caller can pass nullptr for a period without a
// price. gb is stored unconverted in transfer_enable, whereas the demo account's transferEnable is
// a byte count.
Json plan(int64_t id, const std::string &name, int64_t gb, Json month, Json quarter, Json year,
          Json onetime, int64_t sort) {
    // Ninety days back puts the plans before the oldest seeded order, which is 40 days old.
    const int64_t t = nowSeconds() - 90 * 86400;
    return Json{{"id", id},
                {"group_id", 1},
                {"transfer_enable", gb},
                {"device_limit", id == 3 ? Json(nullptr) : Json(3)},
                {"name", name},
                {"speed_limit", nullptr},
                {"show", true},
                {"sort", sort},
                {"renew", true},
                {"content", "<p>" + name + "：" + std::to_string(gb) + " GB 流量，全部节点</p>"},
                {"month_price", month},
                {"quarter_price", quarter},
                {"half_year_price", nullptr},
                {"year_price", year},
                {"two_year_price", nullptr},
                {"three_year_price", nullptr},
                {"onetime_price", onetime},
                {"reset_price", 990},
                {"reset_traffic_method", nullptr},
                {"capacity_limit", nullptr},
                {"created_at", t},
                {"updated_at", t}};
}

} // namespace

// Serves as a reset as well as a first fill: it drops accounts and email codes, restores the
// default guest rules and replaces the collections below. Pointers obtained earlier from the
// lookups are invalid afterwards.
void Store::seed(const std::string &demoEmail, const std::string &demoPassword) {
    accounts.clear();
    emailCodes.clear();
    guest = GuestRules{};
    // Read once, so that the offsets between the records below are exact.
    const int64_t now = nowSeconds();

    Account demo;
    demo.email = demoEmail;
    demo.password = demoPassword;
    // Drawn anew on each seed, so a subscribe token from before a reset no longer finds the
    // account.
    demo.subscribeToken = randomHex(16);
    demo.balance = 5000;
    demo.commissionBalance = 3000;
    demo.planId = 1;
    demo.expiredAt = now + 30 * 86400;
    demo.u = 1288490188;
    demo.d = 9663676416;
    // 100 * 1024^3 bytes, which agrees with the 100 GB of plan 1 assigned above. Change the two
    // together.
    demo.transferEnable = 107374182400;
    accounts[demo.email] = demo;

    // Ids 1 to 3 are referred to elsewhere: the demo account holds plan 1, and the orders and the
    // second coupon name plans 1 and 2. Plan 3 has only a one-time price, apart from the
    // reset_price that plan() gives to all three, and no device limit.
    plans = Json::array({plan(1, "标准套餐", 100, 1990, 5490, 19900, nullptr, 1),
                         plan(2, "高级套餐", 300, 3990, 10990, 39900, nullptr, 2),
                         plan(3, "流量包", 50, nullptr, nullptr, nullptr, 1500, 3)});

    // The two coupons cover both types: by their names, type 2 with value 20 takes 20 percent off,
    // and type 1 with value 500 takes five yuan off, which puts amounts in hundredths. Both
    // started a day ago and end in 30 days, so they are current right after a seed. limit_plan_ids
    // holds strings while plan ids are numbers, so matching them needs a conversion.
    coupons = Json::array({Json{{"id", 1},
                                {"code", "WELCOME20"},
                                {"name", "新用户八折"},
                                {"type", 2},
                                {"value", 20},
                                {"show", 1},
                                {"limit_use", 100},
                                {"limit_use_with_user", 1},
                                {"limit_plan_ids", nullptr},
                                {"limit_period", nullptr},
                                {"started_at", now - 86400},
                                {"ended_at", now + 30 * 86400},
                                {"created_at", now - 86400},
                                {"updated_at", now - 86400}},
                           Json{{"id", 2},
                                {"code", "MINUS5"},
                                {"name", "立减五元"},
                                {"type", 1},
                                {"value", 500},
                                {"show", 1},
                                {"limit_use", nullptr},
                                {"limit_use_with_user", nullptr},
                                {"limit_plan_ids", Json::array({"1", "2"})},
                                {"limit_period", nullptr},
                                {"started_at", now - 86400},
                                {"ended_at", now + 30 * 86400},
                                {"created_at", now - 86400},
                                {"updated_at", now - 86400}}});

    // Only status 3 fills payment_id and paid_at. Its payment_id 2 is the id of the second payment
    // method below, so renumbering the methods affects this line.
    const auto order = [&](const std::string &tradeNo, int64_t planId, const std::string &period,
                           int64_t total, int status, int64_t created) {
        return Json{{"invite_user_id", nullptr},
                    {"plan_id", planId},
                    {"coupon_id", nullptr},
                    {"payment_id", status == 3 ? Json(2) : Json(nullptr)},
                    {"type", 1},
                    {"period", period},
                    {"trade_no", tradeNo},
                    {"callback_no", nullptr},
                    {"total_amount", total},
                    {"handling_amount", nullptr},
                    {"discount_amount", nullptr},
                    {"surplus_amount", nullptr},
                    {"refund_amount", nullptr},
                    {"balance_amount", nullptr},
                    {"surplus_order_ids", nullptr},
                    {"status", status},
                    {"commission_status", 0},
                    {"commission_balance", 0},
                    {"actual_commission_balance", nullptr},
                    {"paid_at", status == 3 ? Json(created + 60) : Json(nullptr)},
                    {"created_at", created},
                    {"updated_at", created},
                    {"email", demoEmail}};
    };
    // One order for each of the statuses 3, 2 and 0. The totals repeat the plan prices above
    // (1990, 10990 and 19900), so a price change has to be made in both places. The digits in the
    // trade numbers are fixed text and do not follow the creation times.
    orders = Json::array({order("2026110112000011", 1, "month_price", 1990, 3, now - 40 * 86400),
                          order("2026120112000022", 2, "quarter_price", 10990, 2, now - 10 * 86400),
                          order("2026121212000033", 1, "year_price", 19900, 0, now - 3600)});

    // Messages are nested in their ticket and carry its id in ticket_id, while their own ids run
    // on across tickets (1 and 2, then 3). is_me is true for user 1 and false for the reply from
    // user 0.
    tickets =
        Json::array({Json{{"id", 1},
                          {"user_id", 1},
                          {"subject", "节点无法连接"},
                          {"level", 1},
                          {"status", 0},
                          {"reply_status", 0},
                          {"created_at", now - 2 * 86400},
                          {"updated_at", now - 86400},
                          {"message", Json::array({Json{{"id", 1},
                                                        {"user_id", 1},
                                                        {"ticket_id", 1},
                                                        {"message", "香港节点从昨天起无法连接。"},
                                                        {"created_at", now - 2 * 86400},
                                                        {"updated_at", now - 2 * 86400},
                                                        {"is_me", true}},
                                                   Json{{"id", 2},
                                                        {"user_id", 0},
                                                        {"ticket_id", 1},
                                                        {"message", "已经修复，请更新订阅后再试。"},
                                                        {"created_at", now - 86400},
                                                        {"updated_at", now - 86400},
                                                        {"is_me", false}}})}},
                     Json{{"id", 2},
                          {"user_id", 1},
                          {"subject", "发票申请"},
                          {"level", 0},
                          {"status", 1},
                          {"reply_status", 1},
                          {"created_at", now - 20 * 86400},
                          {"updated_at", now - 19 * 86400},
                          {"message", Json::array({Json{{"id", 3},
                                                        {"user_id", 1},
                                                        {"ticket_id", 2},
                                                        {"message", "请问可以开发票吗？"},
                                                        {"created_at", now - 20 * 86400},
                                                        {"updated_at", now - 20 * 86400},
                                                        {"is_me", true}}})}}});

    // The records vary on purpose in form: show appears as true, 1 and 0, one title is null, and
    // the content is HTML, Markdown or plain text. The list is sorted neither by id nor by time
    // (ids 4, 3, 5, 2, 1), so a reader that needs an order has to sort.
    notices =
        Json::array({Json{{"id", 4},
                          {"title", "新春活动"},
                          {"content", "<p>活动期间<b>全部套餐</b>八折，详见"
                                      "<a href=\"https://example.com/promo\">活动页面</a>。</p>"
                                      "<ul><li>年付再送一个月</li><li>邀请好友得佣金</li></ul>"},
                          {"img_url", baseUrl + "/static/notice-spring.png"},
                          {"tags", Json::array({"活动"})},
                          {"show", true},
                          {"created_at", now - 3600},
                          {"updated_at", now - 3600}},
                     Json{{"id", 3},
                          {"title", nullptr},
                          {"content", "## 客户端更新\n\n- 修复若干问题\n- 新增 *工单* 页面"},
                          {"img_url", baseUrl + "/static/missing/notice.png"},
                          {"tags", nullptr},
                          {"show", 1},
                          {"created_at", now - 2 * 86400},
                          {"updated_at", now - 2 * 86400}},
                     Json{{"id", 5},
                          {"title", "隐藏公告"},
                          {"content", "不应显示"},
                          {"img_url", nullptr},
                          {"tags", nullptr},
                          {"show", 0},
                          {"created_at", now - 3 * 86400},
                          {"updated_at", now - 3 * 86400}},
                     Json{{"id", 2},
                          {"title", "年终优惠"},
                          {"content", "年付套餐使用优惠码 **WELCOME20** 立享八折。"},
                          {"img_url", nullptr},
                          {"tags", Json::array({"弹窗"})},
                          {"show", 1},
                          {"created_at", now - 86400},
                          {"updated_at", now - 86400}},
                     Json{{"id", 1},
                          {"title", "维护通知"},
                          {"content", "12 月 20 日凌晨 2 点至 4 点进行线路维护。"},
                          {"img_url", nullptr},
                          {"tags", nullptr},
                          {"show", 1},
                          {"created_at", now - 5 * 86400},
                          {"updated_at", now - 5 * 86400}}});

    inviteCodes = Json::array({Json{{"id", 1},
                                    {"user_id", 1},
                                    {"code", "TWDEMO01"},
                                    {"pv", 12},
                                    {"status", 0},
                                    {"created_at", now - 30 * 86400},
                                    {"updated_at", now - 30 * 86400}}});

    trafficLogs = Json::array();
    // Seven records, newest first, starting with yesterday, so the current day has none.
    for (int day = 1; day <= 7; ++day) {
        // The integer division cuts now to a UTC midnight: with now at 1000000, day 1 gives (11 -
        // 1) * 86400 = 864000. Days 3 and 6 get the rate "1.50", and rates are strings.
        trafficLogs.push_back(Json{{"u", 50000000 + day * 1000000},
                                   {"d", 800000000 + day * 25000000},
                                   {"record_at", (now / 86400 - day) * 86400},
                                   {"user_id", 1},
                                   {"server_rate", day % 3 == 0 ? "1.50" : "1.00"}});
    }

    giftCards = Json::array({Json{{"code", "GIFT-2026-DEMO"}, {"value", 1000}, {"used", false}}});

    // handling_fee_percent comes as null, as the string "2.5" and as the number 1.5, so code that
    // reads it has to accept all three.
    paymentMethods = Json::array({Json{{"id", 1},
                                       {"name", "余额支付"},
                                       {"payment", "Balance"},
                                       {"icon", nullptr},
                                       {"handling_fee_fixed", nullptr},
                                       {"handling_fee_percent", nullptr}},
                                  Json{{"id", 2},
                                       {"name", "在线支付"},
                                       {"payment", "EPay"},
                                       {"icon", baseUrl + "/static/pay.png"},
                                       {"handling_fee_fixed", 100},
                                       {"handling_fee_percent", "2.5"}},
                                  Json{{"id", 3},
                                       {"name", "扫码支付"},
                                       {"payment", "QRCode"},
                                       {"icon", nullptr},
                                       {"handling_fee_fixed", nullptr},
                                       {"handling_fee_percent", 1.5}}});
    // Starts well above the ids written here, the highest of which is 5, leaving a gap for records
    // added to this data by hand.
    nextId = 100;
}

// An empty token is turned away first, since it would otherwise match an account whose own token
// is empty. The pointer stays valid until that account is removed, for instance by seed.
Account *Store::accountByToken(const std::string &token) {
    if (token.empty())
        return nullptr;
    for (auto &[email, account] : accounts) {
        if (account.token == token)
            return &account;
    }
    return nullptr;
}

// Applies the same rule for empty tokens inside the loop, so an empty token returns null here too.
Account *Store::accountBySubscribeToken(const std::string &token) {
    for (auto &[email, account] : accounts) {
        if (!token.empty() && account.subscribeToken == token)
            return &account;
    }
    return nullptr;
}

// Returns the first plan whose id equals the number; an id stored as a string would not match. The
// pointer leads into the plans array, so writes through it change the store, and replacing or
// growing the array invalidates it.
Json *Store::planById(int64_t id) {
    for (auto &p : plans) {
        if (p["id"] == id)
            return &p;
    }
    return nullptr;
}

// Compares the whole trade number, case included, and returns the first match. "/__admin/order"
// edits the order in place through this pointer.
Json *Store::orderByTradeNo(const std::string &tradeNo) {
    for (auto &o : orders) {
        if (o["trade_no"] == tradeNo)
            return &o;
    }
    return nullptr;
}

// Searches by the ticket's own id, not by the ids of the messages nested in it, which overlap: id
// 2 is both a ticket and a message of ticket 1.
Json *Store::ticketById(int64_t id) {
    for (auto &t : tickets) {
        if (t["id"] == id)
            return &t;
    }
    return nullptr;
}

} // namespace standin
