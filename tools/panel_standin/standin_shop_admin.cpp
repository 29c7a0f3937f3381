// The shop's test hooks and files: the shared "/static/" route (the seeded
// channel's icon), "/__admin/order" to set an order's fields and
// "/__admin/seed" to fill the store with many orders and traffic records.

#include "standin_routes.h"

#include <map>

namespace standin {

namespace {

// A 32 by 32 card icon (our own drawing).
const unsigned char kPayPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
    0x52, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x20, 0x08, 0x06, 0x00, 0x00, 0x00, 0x73,
    0x7a, 0x7a, 0xf4, 0x00, 0x00, 0x00, 0x38, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0xed, 0xd2,
    0xb1, 0x09, 0x00, 0x20, 0x0c, 0x44, 0xd1, 0x4c, 0x12, 0x70, 0x69, 0x17, 0x75, 0x80, 0xd8,
    0xdb, 0x07, 0x02, 0xbe, 0x07, 0xd7, 0xff, 0xe2, 0x22, 0x00, 0x1e, 0x6b, 0x9f, 0xea, 0x9c,
    0x80, 0xf9, 0x01, 0x99, 0x59, 0x9d, 0x13, 0xe0, 0x84, 0x02, 0x04, 0x08, 0x98, 0x1f, 0x00,
    0x7c, 0xe7, 0x02, 0x75, 0x56, 0x9f, 0x2e, 0x8e, 0xf5, 0xcd, 0x3b, 0x00, 0x00, 0x00, 0x00,
    0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

const std::map<std::string, std::pair<std::string, std::string>> &staticFiles() {
    static const std::map<std::string, std::pair<std::string, std::string>> files{
        {"pay.png",
         {std::string(reinterpret_cast<const char *>(kPayPng), sizeof kPayPng), "image/png"}},
    };
    return files;
}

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

void installShopRoutes(httplib::Server &server, Store &store, Hooks &hooks) {
    addRoute(server, hooks, "GET", R"(/static/([\w.-]+))", [](const auto &req, auto &res) {
        const auto it = staticFiles().find(req.matches[1]);
        if (it == staticFiles().end()) {
            res.status = 404;
            res.set_content("Not Found", "text/plain");
            return;
        }
        res.set_content(it->second.first, it->second.second);
    });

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
