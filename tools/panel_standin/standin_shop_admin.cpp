// The shop's test hooks: "/__admin/order" to set an order's fields and
// "/__admin/seed" to fill the store with many orders and traffic records.

#include "standin_routes.h"

namespace standin {

namespace {

Json seededOrder(int64_t index, int64_t now, const std::string &email) {
    static const char *const kPeriods[] = {"month_price",   "quarter_price",  "half_year_price",
                                           "year_price",    "two_year_price", "three_year_price",
                                           "onetime_price", "reset_price"};
    const int64_t status = index % 5 == 0 ? 0 : (index % 3 == 0 ? 2 : 3);
    const int64_t created = now - index * 3600;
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

} // namespace

void installShopRoutes(httplib::Server &server, Store &store) {
    server.Post("/__admin/order", [&store](const httplib::Request &req, httplib::Response &res) {
        const Json body = Json::parse(req.body, nullptr, false);
        if (!body.is_object() || !body.contains("trade_no") || !body["trade_no"].is_string()) {
            sendJson(res, 400, Json{{"message", "trade_no is needed"}});
            return;
        }
        std::lock_guard lock(store.mutex);
        Json *order = store.orderByTradeNo(body["trade_no"].get<std::string>());
        if (!order) {
            sendJson(res, 404, Json{{"message", "no such order"}});
            return;
        }
        for (const auto &[key, value] : body.items())
            if (key != "trade_no")
                (*order)[key] = value;
        sendJson(res, 200, Json{{"data", *order}});
    });

    server.Post("/__admin/seed", [&store](const httplib::Request &req, httplib::Response &res) {
        const Json body = Json::parse(req.body, nullptr, false);
        if (!body.is_object()) {
            sendJson(res, 400, Json{{"message", "a JSON object is needed"}});
            return;
        }
        std::lock_guard lock(store.mutex);
        const int64_t now = nowSeconds();
        const std::string email = store.accounts.empty() ? "" : store.accounts.begin()->first;
        if (body.contains("orders") && body["orders"].is_number_integer()) {
            const int64_t count = body["orders"].get<int64_t>();
            store.orders = Json::array();
            for (int64_t i = 0; i < count; ++i)
                store.orders.push_back(seededOrder(i, now, email));
        }
        if (body.contains("traffic_logs") && body["traffic_logs"].is_number_integer()) {
            const int64_t count = body["traffic_logs"].get<int64_t>();
            store.trafficLogs = Json::array();
            for (int64_t i = 0; i < count; ++i)
                store.trafficLogs.push_back(Json{{"u", 1000 + i * 7919},
                                                 {"d", 1048576 + i * 104729},
                                                 {"record_at", now - i * 86400},
                                                 {"user_id", 1},
                                                 {"server_rate", i % 2 ? "1.00" : "0.50"}});
        }
        sendJson(res, 200, Json{{"data", true}});
    });
}

} // namespace standin
