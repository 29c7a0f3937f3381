#include "standin_routes.h"

namespace standin {

namespace {

Json message(const std::string &text) {
    Json j = Json::object();
    j["message"] = text;
    return j;
}

} // namespace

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
        for (const char *key : keys)
            ok = ok &&
                 (!j.contains(key) || (j[key].is_number_integer() && j[key].get<int64_t>() >= 0));
        std::lock_guard lock(store.mutex);
        if (ok && j.contains("plan_id")) {
            const int64_t id = j["plan_id"].get<int64_t>();
            ok = id == 0 || store.planById(id) != nullptr;
        }
        const auto account = store.accounts.find(demoEmail);
        if (!ok || account == store.accounts.end()) {
            sendJson(res, 400,
                     message("expects {\"plan_id\", \"u\", \"d\", \"transfer_enable\", "
                             "\"expired_at\", \"balance\"}: whole numbers, not negative, "
                             "plan_id 0 or a plan of the catalogue"));
            return;
        }
        Account &a = account->second;
        a.planId = j.value("plan_id", a.planId);
        a.u = j.value("u", a.u);
        a.d = j.value("d", a.d);
        a.transferEnable = j.value("transfer_enable", a.transferEnable);
        a.expiredAt = j.value("expired_at", a.expiredAt);
        a.balance = j.value("balance", a.balance);
        sendJson(res, 200, Json{{"data", true}});
    });

    // {"plans": N}: the catalogue becomes N generated plans (0 to 1000).
    server.Post("/__admin/seed", [&store](const httplib::Request &req, httplib::Response &res) {
        const Json j = Json::parse(req.body, nullptr, false);
        if (!j.is_object() || !j.contains("plans") || !j["plans"].is_number_integer() ||
            j["plans"].get<int64_t>() < 0 || j["plans"].get<int64_t>() > 1000) {
            sendJson(res, 400, message("expects {\"plans\": a whole number from 0 to 1000}"));
            return;
        }
        std::lock_guard lock(store.mutex);
        store.plans = generatedPlans(int(j["plans"].get<int64_t>()));
        sendJson(res, 200, Json{{"data", true}});
    });
}

} // namespace standin
