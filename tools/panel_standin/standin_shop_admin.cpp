// The shop's test hooks: "/__admin/order" sets an order's fields,
// "/__admin/account" the demo account's plan and traffic, "/__admin/seed"
// fills the store with many plans, orders or traffic records.

#include "standin_routes.h"

namespace standin {

namespace {

// The record depends only on index, clock reading and email, so a repeated seed differs only in
// its times. Trade numbers run from S1000000 at index 0 to S1099999 at index 99999, with no
// repeats. The keys match those of the orders in Store::seed and have to change together with
// them.
Json seededOrder(int64_t index, int64_t now, const std::string &email) {
    static const char *const kPeriods[] = {"month_price",   "quarter_price",  "half_year_price",
                                           "year_price",    "two_year_price", "three_year_price",
                                           "onetime_price", "reset_price"};
    // The test for 5 comes first: index 0 and 15 give 0, index 3 gives 2, index 1 gives 3. Only
    // status 3 gets a paid_at.
    const int64_t status = index % 5 == 0 ? 0 : (index % 3 == 0 ? 2 : 3);
    const int64_t created = now - index * 3600;
    // Index 4 gives plan 2, two_year_price, total 1390 and discount 100. plan_id cycles through 1
    // to 3 without consulting the catalogue. The Json(...) wrappers give both branches of a
    // conditional the same type.
    return Json{{"invite_user_id", nullptr},
                {"plan_id", 1 + index % 3},
                {"coupon_id", nullptr},
                {"payment_id", nullptr},
                {"type", 1},
                {"period", kPeriods[index % 8]},
                {"trade_no", "S" + std::to_string(1000000 + index)},
                {"callback_no", nullptr},
                {"total_amount", 990 + (index % 40) * 100},
                {"handling_amount", nullptr},
                {"discount_amount", index % 4 == 0 ? Json(100) : Json(nullptr)},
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
                {"email", email}};
}

// Index 2 gives u 16838 and d 1258034. The 64-bit index matters, since 99999 * 104729 does not fit
// in 32 bits. record_at steps back whole days from now, so it is not aligned to midnight as in
// Store::seed.
Json seededTrafficLog(int64_t index, int64_t now) {
    return Json{{"u", 1000 + index * 7919},
                {"d", 1048576 + index * 104729},
                {"record_at", now - index * 86400},
                {"user_id", 1},
                {"server_rate", index % 2 ? "1.00" : "0.50"}};
}

} // namespace

void installShopRoutes(httplib::Server &server, Store &store) {
    server.Post("/__admin/order", [&store](const httplib::Request &req, httplib::Response &res) {
        // Without exceptions, malformed JSON yields a discarded value, which fails is_object and
        // gets the same 400 as a missing trade_no.
        const Json body = Json::parse(req.body, nullptr, false);
        if (!body.is_object() || !body.contains("trade_no") || !body["trade_no"].is_string()) {
            sendJson(res, 400, Json{{"message", "trade_no is needed"}});
            return;
        }
        // Held until the reply is built, because order points into store.orders, which
        // "/__admin/seed" replaces.
        std::lock_guard lock(store.mutex);
        Json *order = store.orderByTradeNo(body["trade_no"].get<std::string>());
        if (!order) {
            sendJson(res, 404, Json{{"message", "no such order"}});
            return;
        }
        // Values are stored as sent, null included, and keys the order lacks are added. trade_no
        // only selects the order.
        for (const auto &[key, value] : body.items())
            if (key != "trade_no")
                (*order)[key] = value;
        sendJson(res, 200, Json{{"data", *order}});
    });
}

void installShopAdminRoutes(httplib::Server &server, Store &store, const std::string &demoEmail) {
    // {"plan_id", "u", "d", "transfer_enable", "expired_at", "balance"}, any of
    // them, each a whole number (plan_id 0 or a plan of the catalogue, the
    // others not negative); keys left out keep their value. Anything else is
    // refused whole.
    server.Post("/__admin/account", [&store, demoEmail](const httplib::Request &req,
                                                        httplib::Response &res) {
        const Json j = Json::parse(req.body, nullptr, false);
        const char *const keys[] = {"plan_id",         "u",          "d",
                                    "transfer_enable", "expired_at", "balance"};
        bool ok = j.is_object();
        // contains has to come before j[key], since reading an absent key of a const object is
        // undefined. 5.0 is refused as not an integer, and 2^64 - 1 converts to -1 and is refused
        // too.
        for (const char *key : keys)
            ok = ok &&
                 (!j.contains(key) || (j[key].is_number_integer() && j[key].get<int64_t>() >= 0));
        std::lock_guard lock(store.mutex);
        // Looked up under the lock because a seed may swap the catalogue. Testing ok first means
        // the conversion only sees an integer.
        if (ok && j.contains("plan_id")) {
            const int64_t id = j["plan_id"].get<int64_t>();
            ok = id == 0 || store.planById(id) != nullptr;
        }
        const auto account = store.accounts.find(demoEmail);
        if (!ok || account == store.accounts.end()) {
            sendJson(res, 400,
                     messageBody("expects {\"plan_id\", \"u\", \"d\", \"transfer_enable\", "
                                 "\"expired_at\", \"balance\"}: whole numbers, not negative, "
                                 "plan_id 0 or a plan of the catalogue"));
            return;
        }
        // All checks are done by now, so a refused body changes nothing. {"u": 0} resets u and
        // leaves the other five fields alone.
        Account &a = account->second;
        a.planId = j.value("plan_id", a.planId);
        a.u = j.value("u", a.u);
        a.d = j.value("d", a.d);
        a.transferEnable = j.value("transfer_enable", a.transferEnable);
        a.expiredAt = j.value("expired_at", a.expiredAt);
        a.balance = j.value("balance", a.balance);
        sendJson(res, 200, Json{{"data", true}});
    });

    // {"plans": N, "orders": N, "traffic_logs": N}, any of them, each a whole
    // number from 0 to 100000 (plans at most 1000): the catalogue becomes N
    // generated plans, the order history N orders, the traffic log N
    // records. Anything else is refused whole.
    server.Post("/__admin/seed", [&store](const httplib::Request &req, httplib::Response &res) {
        const Json j = Json::parse(req.body, nullptr, false);
        // Gives nullopt for an absent key, -1 for a bad value and otherwise the count, so that
        // "leave alone" and "refuse" stay distinct.
        const auto countOf = [&j](const char *key, int64_t most) -> std::optional<int64_t> {
            if (!j.contains(key))
                return std::nullopt;
            if (!j[key].is_number_integer() || j[key].get<int64_t>() < 0 ||
                j[key].get<int64_t>() > most)
                return int64_t(-1);
            return j[key].get<int64_t>();
        };
        std::optional<int64_t> plans, orders, logs;
        bool ok = j.is_object();
        if (ok) {
            plans = countOf("plans", 1000);
            orders = countOf("orders", 100000);
            logs = countOf("traffic_logs", 100000);
            // At least one key has to be present, so {} is refused. An absent key counts as 0
            // here, while -1 fails the test.
            ok = (plans || orders || logs) && plans.value_or(0) >= 0 && orders.value_or(0) >= 0 &&
                 logs.value_or(0) >= 0;
        }
        if (!ok) {
            sendJson(res, 400,
                     messageBody("expects {\"plans\", \"orders\", \"traffic_logs\"}: whole "
                                 "numbers from 0 (plans up to 1000, the others up to 100000)"));
            return;
        }
        std::lock_guard lock(store.mutex);
        const int64_t now = nowSeconds();
        // The optional tests presence, not value: {"plans": 0} requests an empty catalogue, while
        // leaving plans out keeps the current one.
        if (plans)
            store.plans = generatedPlans(int(*plans));
        if (orders) {
            // Orders go to the first account in iteration order, which need not be the demo
            // account.
            const std::string email = store.accounts.empty() ? "" : store.accounts.begin()->first;
            store.orders = Json::array();
            for (int64_t i = 0; i < *orders; ++i)
                store.orders.push_back(seededOrder(i, now, email));
        }
        if (logs) {
            store.trafficLogs = Json::array();
            for (int64_t i = 0; i < *logs; ++i)
                store.trafficLogs.push_back(seededTrafficLog(i, now));
        }
        sendJson(res, 200, Json{{"data", true}});
    });
}

} // namespace standin
