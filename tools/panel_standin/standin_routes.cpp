/*
 * Answers a subscription panel's HTTP API from an in-memory store: sign-in, plans, coupons,
 * orders, gift cards, invites and tickets. API requests first pass a wrapper that records them and
 * may delay, replace or drop the answer as scripted; otherwise the route's handler locks the
 * store, finds the account where sign-in is required, and replies with JSON. Handlers share
 * nothing but that store, so one route's effect shows in the next: a saved order is looked up by
 * its trade number for checkout, check or cancel. The guest-rule route bypasses the wrapper and
 * changes what registration demands.
 */
#include "standin_routes.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <thread>

namespace standin {

// `body` must hold valid UTF-8 text throughout, because dump() throws on anything else. That
// matters where a handler sends back text that came from a request.
void sendJson(httplib::Response &res, int status, const Json &body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

// Puts the scripting layer in front of a handler. The wrapper keeps its own copy of the handler
// and method but only a reference to `hooks`, so `hooks` must outlive the server. A scripted
// answer is tried in a fixed order: delay, then drop, then replacement; with none scripted, or
// with passThrough set, the real handler answers.
void addRoute(httplib::Server &server, Hooks &hooks, const std::string &method,
              const std::string &path, Handler handler) {
    auto wrapped = [&hooks, method, handler](const httplib::Request &req, httplib::Response &res) {
        // Taken before the request is logged: once a test sees it arrive, it
        // knows which scripted answer the request got.
        auto taken = hooks.take(method, req.path);
        hooks.record(req);
        if (auto o = taken) {
            // The delay applies to dropped, replaced and passed-through answers alike. It comes
            // before the handler runs, so the store's lock is not held during the sleep and other
            // requests can go on.
            if (o->delayMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(o->delayMs));
            if (o->drop) {
                // The request takes effect, but the connection closes before
                // any of the answer's body: a dropped connection as the
                // client sees it.
                handler(req, res);
                // The handler has already filled the body, and the library would send that in
                // preference to the provider. The provider promises one byte and then fails, which
                // makes the server give up on the connection.
                res.body.clear();
                res.set_content_provider(1, "application/json",
                                         [](size_t, size_t, httplib::DataSink &) { return false; });
                return;
            }
            // A replaced answer skips the handler completely, so the store stays as it was. This
            // is the difference from a drop, where the change is made and only the answer is lost.
            if (!o->passThrough) {
                res.status = o->status;
                res.set_content(o->body, o->contentType.c_str());
                return;
            }
        }
        handler(req, res);
    };
    // Any method other than "GET" is registered as POST.
    if (method == "GET")
        server.Get(path, wrapped);
    else
        server.Post(path, wrapped);
}

namespace {

constexpr const char *kApi = "/api/v1";

// Built key by key: a braced single pair would be read as a list.
Json dataOf(const Json &value) {
    Json j = Json::object();
    j["data"] = value;
    return j;
}

// Parses without exceptions. A broken body, an array or a bare value becomes an empty object, so
// callers can use value(key, default) without a type check, which would throw on anything but an
// object. Missing fields then reach textOf or intOf as null.
Json bodyOf(const httplib::Request &req) {
    Json j = Json::parse(req.body, nullptr, false);
    return j.is_discarded() || !j.is_object() ? Json::object() : j;
}

// Takes JSON integers and texts, since form and query parameters arrive as text. stoll reads
// leading digits, so "12" and "12abc" both give 12; an empty, non-numeric or too large text is
// logged and gives 0. Null, booleans and fractions give 0 without a log line.
int64_t intOf(const Json &v) {
    if (v.is_number_integer())
        return v.get<int64_t>();
    if (v.is_string()) {
        try {
            return std::stoll(v.get<std::string>());
        } catch (const std::exception &e) {
            std::cerr << "[panel-standin] not a number: " << v.get<std::string>() << " ("
                      << e.what() << ")\n";
        }
    }
    return 0;
}

std::string textOf(const Json &v) {
    return v.is_string() ? v.get<std::string>() : std::string();
}

// The price after a percentage off, rounded to the cent, halves away from zero.
int64_t percentOff(int64_t price, int64_t percent) {
    // Works in whole cents without floating point: 150 at 15 percent off is 150 * 85 = 12750, and
    // (12750 + 50) / 100 = 128. A percentage above 100 makes the product negative, which gives 0
    // rather than a negative price.
    const int64_t product = price * (100 - percent);
    if (product <= 0)
        return 0;
    return (product + 50) / 100;
}

// Gives -1 when the plan lacks the period or its price is not an integer, such as null. Callers
// must test for a negative value, because 0 is a valid price. contains() has to come first: [] on
// a const object needs an existing key.
int64_t periodPrice(const Json &plan, const std::string &period) {
    if (!plan.contains(period) || !plan[period].is_number_integer())
        return -1;
    return plan[period].get<int64_t>();
}

// The domain of an e-mail address with its "@", or "" without one.
std::string domainOf(const std::string &email) {
    // Searches from the end, so of several "@" signs the last one starts the domain.
    const auto at = email.rfind('@');
    return at == std::string::npos ? std::string() : email.substr(at);
}

// Why registration breaks the guest rules, or "" when it keeps them. Called
// with the store's lock held.
std::string guestRuleRefusal(const Store &store, const httplib::Request &req) {
    const std::string email = req.get_param_value("email");
    // Rules are checked in turn and the first one broken decides the message: domain, then mailed
    // code, then invite code. An empty suffix list means that any domain may register.
    if (!store.guest.suffixes.empty()) {
        bool allowed = false;
        // Each suffix is a copy, so adding the "@" leaves the stored list as it was set. The
        // comparison is exact and case-sensitive: "example.com" becomes "@example.com" and matches
        // that domain, but not "@mail.example.com".
        for (std::string suffix : store.guest.suffixes) {
            if (suffix.empty() || suffix[0] != '@')
                suffix.insert(0, "@");
            allowed = allowed || domainOf(email) == suffix;
        }
        if (!allowed)
            return "邮箱后缀不处于白名单中";
    }
    // The code is compared but not used up here. The register handler erases it once the account
    // is certain to be created, so a refusal for another reason leaves it valid for the next try.
    if (store.guest.emailVerify == 1) {
        const auto code = store.emailCodes.find(email);
        if (code == store.emailCodes.end() || code->second != req.get_param_value("email_code"))
            return "邮箱验证码有误";
    }
    if (store.guest.inviteForce == 1) {
        const std::string invite = req.get_param_value("invite_code");
        bool known = false;
        // An empty invite is ruled out explicitly, because a stored item without a "code" key
        // reads as "" and would otherwise match it. A code that matches is not marked as used.
        for (const auto &item : store.inviteCodes)
            known = known || (!invite.empty() && item.value("code", "") == invite);
        if (!known)
            return invite.empty() ? "必须使用邀请码才可以注册" : "邀请码无效";
    }
    return {};
}

} // namespace

// Registered on the server directly and not through addRoute, so these calls are neither recorded
// nor open to scripted answers. `store` is held by reference and must outlive the server.
void installGuestAdminRoute(httplib::Server &server, Store &store) {
    // {"is_email_verify": 0|1, "is_invite_force": 0|1, "email_whitelist_suffix": [..]};
    // keys left out keep their value. Anything else is refused whole.
    server.Post("/__admin/guest", [&store](const httplib::Request &req, httplib::Response &res) {
        const Json j = Json::parse(req.body, nullptr, false);
        // An absent key passes, as it means no change. A present one must be the integer 0 or 1;
        // true, "1" and 1.0 are refused.
        const auto flag = [&j](const char *key) {
            return !j.contains(key) || (j[key].is_number_integer() && (j[key] == 0 || j[key] == 1));
        };
        bool listOk = !j.is_object() || !j.contains("email_whitelist_suffix") ||
                      j["email_whitelist_suffix"].is_array();
        // Each entry must be a non-empty text, which also makes the later conversion to a vector
        // of strings certain to work. An empty list is accepted and lifts the domain rule.
        if (listOk && j.is_object() && j.contains("email_whitelist_suffix"))
            for (const auto &item : j["email_whitelist_suffix"])
                listOk = listOk && item.is_string() && !item.get<std::string>().empty();
        if (!j.is_object() || !flag("is_email_verify") || !flag("is_invite_force") || !listOk) {
            sendJson(res, 400,
                     messageBody("expects {\"is_email_verify\": 0|1, \"is_invite_force\": 0|1, "
                                 "\"email_whitelist_suffix\": [non-empty texts]}"));
            return;
        }
        // Taken only after the whole body has been checked, so other requests see either the old
        // rules or all of the new ones, never a half-applied change.
        std::lock_guard lock(store.mutex);
        if (j.contains("is_email_verify"))
            store.guest.emailVerify = j["is_email_verify"].get<int>();
        if (j.contains("is_invite_force"))
            store.guest.inviteForce = j["is_invite_force"].get<int>();
        if (j.contains("email_whitelist_suffix"))
            store.guest.suffixes = j["email_whitelist_suffix"].get<std::vector<std::string>>();
        sendJson(res, 200, dataOf(true));
    });
}

// Registers the API routes. Signed-in handlers share one pattern: lock the store, call authed,
// return at once if it gives null. The lock is kept until the answer is built, because accounts,
// orders and tickets are used through pointers into the store. Small helpers such as authed are
// captured by copy, since they are locals that end with this function while the handlers live on;
// `store` and `hooks` are captured by reference and must outlive the server.
void installPanelRoutes(httplib::Server &server, Store &store, Hooks &hooks) {
    const std::string api = kApi;
    // Every signed-in route: the token exactly as sign-in gave it.
    const auto authed = [&store](const httplib::Request &req, httplib::Response &res) -> Account * {
        // Call this with the store's lock held, and use the pointer only under that lock. The
        // header value is looked up whole, with no "Bearer " prefix removed. On null the 403 has
        // already been written, so the caller must return without sending another answer.
        Account *account = store.accountByToken(req.get_header_value("Authorization"));
        if (!account)
            sendJson(res, 403, messageBody("未登录或登陆已过期"));
        return account;
    };

    addRoute(server, hooks, "POST", api + "/passport/auth/login",
             [&store](const auto &req, auto &res) {
                 const Json b = bodyOf(req);
                 std::lock_guard lock(store.mutex);
                 // A missing or non-text e-mail reads as "". An unknown address and a wrong
                 // password get the same answer, so the reply does not tell which of the two was
                 // wrong.
                 const auto it = store.accounts.find(textOf(b.value("email", Json())));
                 if (it == store.accounts.end() ||
                     it->second.password != textOf(b.value("password", Json()))) {
                     sendJson(res, 422, messageBody("邮箱或密码错误"));
                     return;
                 }
                 // An existing token is kept, so signing in on a second device does not sign out
                 // the first. A new one is made only when there is none, as after a password
                 // change has cleared it.
                 if (it->second.token.empty())
                     it->second.token = randomHex(20);
                 // Two different tokens go out: "token" is the one in the subscription address,
                 // while "auth_data" is the one that authed expects in the Authorization header.
                 sendJson(res, 200,
                          dataOf({{"token", it->second.subscribeToken},
                                  {"is_admin", 0},
                                  {"auth_data", it->second.token}}));
             });

    addRoute(server, hooks, "POST", api + "/passport/auth/register",
             [&store](const auto &req, auto &res) {
                 // Registration reads form parameters, unlike sign-in, which reads a JSON body. A
                 // missing parameter comes back as "" and fails the checks below.
                 const std::string email = req.get_param_value("email");
                 const std::string password = req.get_param_value("password");
                 std::lock_guard lock(store.mutex);
                 if (email.find('@') == std::string::npos || password.size() < 8) {
                     sendJson(res, 422, messageBody("邮箱格式不正确或密码少于8位"));
                     return;
                 }
                 // Comes before the check for an existing account, so an address that breaks a
                 // guest rule gets that message even if it is already registered.
                 if (const std::string refused = guestRuleRefusal(store, req); !refused.empty()) {
                     sendJson(res, 400, messageBody(refused));
                     return;
                 }
                 if (store.accounts.count(email)) {
                     sendJson(res, 400, messageBody("邮箱已在系统中存在"));
                     return;
                 }
                 // Past this point nothing can refuse the request, so the mailed code is used up
                 // now. Erasing an address without a code does nothing, which covers registration
                 // with verification off.
                 store.emailCodes.erase(email);
                 Account account;
                 account.email = email;
                 account.password = password;
                 // The session token is set here, so the new account is signed in straight away
                 // and needs no separate login.
                 account.token = randomHex(20);
                 account.subscribeToken = randomHex(16);
                 store.accounts[email] = account;
                 sendJson(res, 200,
                          dataOf({{"token", account.subscribeToken},
                                  {"is_admin", 0},
                                  {"auth_data", account.token}}));
             });

    addRoute(server, hooks, "POST", api + "/passport/comm/sendEmailVerify",
             [&store](const auto &req, auto &res) {
                 const std::string email = req.get_param_value("email");
                 if (email.find('@') == std::string::npos) {
                     sendJson(res, 422, messageBody("邮箱格式不正确"));
                     return;
                 }
                 std::lock_guard lock(store.mutex);
                 // No mail is sent: each address gets the same fixed code, which register and
                 // forget then compare. Asking again puts it back after it has been used. The
                 // address need not belong to an account, since new users ask for a code too.
                 store.emailCodes[email] = "246810";
                 sendJson(res, 200, dataOf(true));
             });

    addRoute(server, hooks, "POST", api + "/passport/auth/forget",
             [&store](const auto &req, auto &res) {
                 const std::string email = req.get_param_value("email");
                 std::lock_guard lock(store.mutex);
                 const auto code = store.emailCodes.find(email);
                 const auto account = store.accounts.find(email);
                 // The test for end() must come before code->second is read. A wrong code, a code
                 // never requested and an unknown account share one message.
                 if (code == store.emailCodes.end() ||
                     code->second != req.get_param_value("email_code") ||
                     account == store.accounts.end()) {
                     sendJson(res, 400, messageBody("邮箱验证码有误"));
                     return;
                 }
                 account->second.password = req.get_param_value("password");
                 // Makes the code good for one reset; a second one needs a new call to
                 // sendEmailVerify.
                 store.emailCodes.erase(code);
                 sendJson(res, 200, dataOf(true));
             });

    addRoute(server, hooks, "GET", api + "/guest/comm/config", [&store](const auto &, auto &res) {
        std::lock_guard lock(store.mutex);
        // The three registration rules are read from the store on each call, so a change made
        // through the admin route shows in the next answer. The other values are fixed.
        sendJson(res, 200,
                 dataOf({{"tos_url", nullptr},
                         {"is_email_verify", store.guest.emailVerify},
                         {"is_invite_force", store.guest.inviteForce},
                         {"email_whitelist_suffix", store.guest.suffixes},
                         {"is_recaptcha", 0},
                         {"recaptcha_site_key", nullptr},
                         {"app_description", "Tidewell 演示面板"},
                         {"app_url", nullptr},
                         {"logo", nullptr}}));
    });

    addRoute(server, hooks, "GET", api + "/user/info",
             [&store, authed](const auto &req, auto &res) {
                 std::lock_guard lock(store.mutex);
                 Account *a = authed(req, res);
                 if (!a)
                     return;
                 // Times are counted back from now, so the profile looks the same on any day: last
                 // login ten minutes ago, account created 400 days ago. Quota, expiry, balances
                 // and plan come from the account; the uuid is the same for all accounts.
                 sendJson(res, 200,
                          dataOf({{"email", a->email},
                                  {"transfer_enable", a->transferEnable},
                                  {"last_login_at", nowSeconds() - 600},
                                  {"created_at", nowSeconds() - 400 * 86400},
                                  {"banned", 0},
                                  {"remind_expire", 1},
                                  {"remind_traffic", 1},
                                  {"expired_at", a->expiredAt},
                                  {"balance", a->balance},
                                  {"commission_balance", a->commissionBalance},
                                  {"plan_id", a->planId},
                                  {"discount", nullptr},
                                  {"commission_rate", 10},
                                  {"telegram_id", nullptr},
                                  {"uuid", "7f6e5d4c-3b2a-4190-8a7b-6c5d4e3f2a1b"},
                                  {"avatar_url", ""}}));
             });

    addRoute(server, hooks, "GET", api + "/user/getSubscribe",
             [&store, authed](const auto &req, auto &res) {
                 std::lock_guard lock(store.mutex);
                 Account *a = authed(req, res);
                 if (!a)
                     return;
                 const Json *plan = store.planById(a->planId);
                 // A planId of 0 means no plan, and then the expiry and reset day are sent as null
                 // rather than as numbers. The plan object is looked up separately and is null
                 // when the store has no match. The address is built on store.baseUrl, so that
                 // must be set for clients to follow it.
                 sendJson(
                     res, 200,
                     dataOf({{"plan_id", a->planId},
                             {"token", a->subscribeToken},
                             {"expired_at", a->planId ? Json(a->expiredAt) : Json(nullptr)},
                             {"u", a->u},
                             {"d", a->d},
                             {"transfer_enable", a->transferEnable},
                             {"email", a->email},
                             {"uuid", "7f6e5d4c-3b2a-4190-8a7b-6c5d4e3f2a1b"},
                             {"plan", plan ? *plan : Json(nullptr)},
                             {"subscribe_url", store.baseUrl + "/api/v1/client/subscribe?token=" +
                                                   a->subscribeToken},
                             {"reset_day", a->planId ? Json(12) : Json(nullptr)}}));
             });

    addRoute(server, hooks, "GET", api + "/user/notice/fetch",
             [&store, authed](const auto &req, auto &res) {
                 std::lock_guard lock(store.mutex);
                 if (!authed(req, res))
                     return;
                 // "total" stands beside "data", not inside it, so dataOf does not fit here.
                 sendJson(res, 200, Json{{"data", store.notices}, {"total", store.notices.size()}});
             });

    addRoute(server, hooks, "GET", api + "/user/stat/getTrafficLog",
             [&store, authed](const auto &req, auto &res) {
                 std::lock_guard lock(store.mutex);
                 if (!authed(req, res))
                     return;
                 sendJson(res, 200, dataOf(store.trafficLogs));
             });

    addRoute(server, hooks, "POST", api + "/user/changePassword",
             [&store, authed](const auto &req, auto &res) {
                 std::lock_guard lock(store.mutex);
                 Account *a = authed(req, res);
                 if (!a)
                     return;
                 const Json b = bodyOf(req);
                 // The old password is checked before the new one is measured, so a request wrong
                 // on both counts gets the 500 and not the 422. size() counts bytes, so a password
                 // in a non-Latin script reaches 8 with fewer characters.
                 if (textOf(b.value("old_password", Json())) != a->password) {
                     sendJson(res, 500, messageBody("旧密码有误"));
                     return;
                 }
                 const std::string fresh = textOf(b.value("new_password", Json()));
                 if (fresh.size() < 8) {
                     sendJson(res, 422, messageBody("密码必须大于8个字符"));
                     return;
                 }
                 a->password = fresh;
                 a->token.clear(); // signs every session out
                 sendJson(res, 200, dataOf(true));
             });

    addRoute(server, hooks, "GET", api + "/user/comm/config",
             [&store, authed](const auto &req, auto &res) {
                 std::lock_guard lock(store.mutex);
                 if (!authed(req, res))
                     return;
                 sendJson(res, 200,
                          dataOf({{"is_telegram", 0},
                                  {"telegram_discuss_link", nullptr},
                                  {"stripe_pk", nullptr},
                                  {"withdraw_methods", Json::array({"支付宝", "USDT"})},
                                  {"withdraw_close", 0},
                                  {"currency", "CNY"},
                                  {"currency_symbol", "¥"},
                                  {"commission_distribution_enable", 0}}));
             });

    addRoute(server, hooks, "POST", api + "/user/ticket/withdraw",
             [&store, authed](const auto &req, auto &res) {
                 std::lock_guard lock(store.mutex);
                 Account *a = authed(req, res);
                 if (!a)
                     return;
                 // The body is read only to fill the ticket's text; a missing method or account
                 // leaves that part empty. The commission balance is checked but not reduced, as
                 // the request does no more than open a ticket.
                 const Json b = bodyOf(req);
                 if (a->commissionBalance <= 0) {
                     sendJson(res, 500, messageBody("推广佣金余额不足"));
                     return;
                 }
                 // Tickets, their messages and invite codes draw ids from this one counter. Here
                 // the ticket and its first message share a single id, while ticket/save draws
                 // two. Status 0 leaves the ticket open for replies.
                 const int64_t id = store.nextId++;
                 store.tickets.push_back(
                     Json{{"id", id},
                          {"user_id", 1},
                          {"subject", "[提现申请] 本工单由系统发出"},
                          {"level", 2},
                          {"status", 0},
                          {"reply_status", 0},
                          {"created_at", nowSeconds()},
                          {"updated_at", nowSeconds()},
                          {"message",
                           Json::array({Json{
                               {"id", id},
                               {"user_id", 1},
                               {"ticket_id", id},
                               {"message",
                                "提现方式：" + textOf(b.value("withdraw_method", Json())) +
                                    "\r\n提现账号：" + textOf(b.value("withdraw_account", Json()))},
                               {"created_at", nowSeconds()},
                               {"updated_at", nowSeconds()},
                               {"is_me", true}}})}});
                 sendJson(res, 200, dataOf(true));
             });

    addRoute(server, hooks, "POST", api + "/user/transfer",
             [&store, authed](const auto &req, auto &res) {
                 std::lock_guard lock(store.mutex);
                 Account *a = authed(req, res);
                 if (!a)
                     return;
                 // A missing or unreadable amount becomes 0 and is refused with the negative ones.
                 // Without that lower bound, a negative amount would move money from the balance
                 // back to commission.
                 const int64_t amount = intOf(bodyOf(req).value("transfer_amount", Json()));
                 if (amount <= 0 || amount > a->commissionBalance) {
                     sendJson(res, 400, messageBody("推广佣金余额不足"));
                     return;
                 }
                 // The two balances change by the same amount, so their sum stays the same: with
                 // 9000 commission and 500 balance, moving 2500 leaves 6500 and 3000.
                 a->commissionBalance -= amount;
                 a->balance += amount;
                 sendJson(res, 200, dataOf(true));
             });

    // Shared by both gift card routes; call it with the store's lock held. It marks the first
    // unused card with this code as used and credits its value, so a second try finds nothing. The
    // returned pointer leads into store.giftCards and serves to report the value; null means that
    // nothing was changed.
    const auto redeem = [&store](Account *a, const std::string &code) -> const Json * {
        for (auto &card : store.giftCards) {
            if (card["code"] == code && card["used"] == false) {
                card["used"] = true;
                a->balance += card["value"].get<int64_t>();
                return &card;
            }
        }
        return nullptr;
    };

    addRoute(server, hooks, "POST", api + "/user/redeemgiftcard",
             [&store, authed, redeem](const auto &req, auto &res) {
                 std::lock_guard lock(store.mutex);
                 Account *a = authed(req, res);
                 if (!a)
                     return;
                 // This route reads the code from "giftcard" and reports failure through the HTTP
                 // status.
                 if (!redeem(a, textOf(bodyOf(req).value("giftcard", Json())))) {
                     sendJson(res, 400, messageBody("礼品卡无效或已被使用"));
                     return;
                 }
                 sendJson(res, 200, dataOf(true));
             });

    addRoute(server, hooks, "POST", api + "/user/gift-card/redeem",
             [&store, authed, redeem](const auto &req, auto &res) {
                 std::lock_guard lock(store.mutex);
                 Account *a = authed(req, res);
                 if (!a)
                     return;
                 // This route reads the code from "code" and answers 200 even on failure. Clients
                 // must look at "status" in the body to tell the two outcomes apart.
                 const Json *card = redeem(a, textOf(bodyOf(req).value("code", Json())));
                 if (!card) {
                     sendJson(res, 200,
                              Json{{"status", "fail"},
                                   {"message", "兑换码无效或已被使用"},
                                   {"data", nullptr}});
                     return;
                 }
                 sendJson(res, 200,
                          Json{{"status", "success"},
                               {"message", "兑换成功"},
                               {"data", {{"value", (*card)["value"]}}}});
             });

    addRoute(server, hooks, "GET", api + "/user/invite/fetch",
             [&store, authed](const auto &req, auto &res) {
                 std::lock_guard lock(store.mutex);
                 Account *a = authed(req, res);
                 if (!a)
                     return;
                 // Clients read "stat" by position, so the order matters. The third number is the
                 // account's current commission; the other four are fixed.
                 sendJson(
                     res, 200,
                     dataOf({{"codes", store.inviteCodes},
                             {"stat", Json::array({3, 12000, a->commissionBalance, 10, 9000})}}));
             });

    addRoute(server, hooks, "GET", api + "/user/invite/save",
             [&store, authed](const auto &req, auto &res) {
                 std::lock_guard lock(store.mutex);
                 if (!authed(req, res))
                     return;
                 // The limit counts all codes in the store, whoever asked for them: with four
                 // present a fifth is made, and the next call is refused. Although this is a GET,
                 // it changes the store, so repeating it adds another code.
                 if (store.inviteCodes.size() >= 5) {
                     sendJson(res, 400, messageBody("已达到创建数量上限"));
                     return;
                 }
                 const int64_t id = store.nextId++;
                 // The new code goes into the list that guestRuleRefusal searches, so it can be
                 // used for registration at once.
                 store.inviteCodes.push_back(Json{{"id", id},
                                                  {"user_id", 1},
                                                  {"code", "TW" + randomHex(3)},
                                                  {"pv", 0},
                                                  {"status", 0},
                                                  {"created_at", nowSeconds()},
                                                  {"updated_at", nowSeconds()}});
                 sendJson(res, 200, dataOf(true));
             });

    addRoute(server, hooks, "GET", api + "/user/plan/fetch",
             [&store, authed](const auto &req, auto &res) {
                 std::lock_guard lock(store.mutex);
                 if (!authed(req, res))
                     return;
                 // With an id the answer is one plan, without it the whole list. The parameter is
                 // wrapped in Json so that intOf can parse it as text; an unreadable id is looked
                 // up as 0.
                 if (req.has_param("id")) {
                     const Json *plan = store.planById(intOf(Json(req.get_param_value("id"))));
                     if (!plan) {
                         sendJson(res, 400, messageBody("订阅计划不存在"));
                         return;
                     }
                     sendJson(res, 200, dataOf(*plan));
                     return;
                 }
                 sendJson(res, 200, dataOf(store.plans));
             });

    addRoute(server, hooks, "POST", api + "/user/coupon/check",
             [&store, authed](const auto &req, auto &res) {
                 std::lock_guard lock(store.mutex);
                 if (!authed(req, res))
                     return;
                 const Json b = bodyOf(req);
                 const std::string code = textOf(b.value("code", Json()));
                 const int64_t planId = intOf(b.value("plan_id", Json()));
                 for (const auto &c : store.coupons) {
                     if (c["code"] != code)
                         continue;
                     // The list holds plan ids as texts, so the number is converted before the
                     // search: plan 3 has to match "3". Anything but a list, such as null, means
                     // that the coupon fits all plans. Coupons must have this key even when
                     // unlimited, because [] on a const object needs it to exist.
                     const Json &limits = c["limit_plan_ids"];
                     if (limits.is_array() && std::find(limits.begin(), limits.end(),
                                                        std::to_string(planId)) == limits.end()) {
                         sendJson(res, 400, messageBody("该优惠券无法在此订阅计划使用"));
                         return;
                     }
                     sendJson(res, 200, dataOf(c));
                     return;
                 }
                 sendJson(res, 400, messageBody("优惠券无效"));
             });

    addRoute(server, hooks, "POST", api + "/user/order/save",
             [&store, authed](const auto &req, auto &res) {
                 std::lock_guard lock(store.mutex);
                 Account *a = authed(req, res);
                 if (!a)
                     return;
                 const std::string period = req.get_param_value("period");
                 const Json *plan = store.planById(intOf(Json(req.get_param_value("plan_id"))));
                 if (!plan) {
                     sendJson(res, 400, messageBody("该订阅不存在"));
                     return;
                 }
                 // Starts as the full price in cents; the coupon and then the old plan's value are
                 // taken off below. The -1 from periodPrice must be caught here, before any
                 // arithmetic uses it.
                 int64_t total = periodPrice(*plan, period);
                 if (total < 0) {
                     sendJson(res, 400, messageBody("该订阅周期无法进行购买"));
                     return;
                 }
                 // One unpaid order anywhere in the store blocks a new one. Paying or cancelling
                 // it moves its status away from 0 and clears the way.
                 for (const auto &o : store.orders) {
                     if (o["status"] == 0) {
                         sendJson(res, 400,
                                  messageBody("您有未付款或开通中的订单，请稍后再试或将其取消"));
                         return;
                     }
                 }
                 // Both stay null without a coupon, so the order tells "no coupon" from a coupon
                 // worth 0.
                 Json discount = nullptr;
                 Json couponId = nullptr;
                 const std::string couponCode = req.get_param_value("coupon_code");
                 if (!couponCode.empty()) {
                     const Json *coupon = nullptr;
                     for (const auto &c : store.coupons) {
                         if (c["code"] == couponCode)
                             coupon = &c;
                     }
                     if (!coupon) {
                         sendJson(res, 400, messageBody("优惠券无效"));
                         return;
                     }
                     // For type 1 the value is an amount in cents, otherwise a percentage. With a
                     // total of 1999 and 15 percent, percentOff gives 1699, so the discount is
                     // 300. Taking the difference, rather than rounding the discount by itself,
                     // makes discount and new total add up to the old price.
                     const int64_t value = (*coupon)["value"].get<int64_t>();
                     // A percentage: the price after it rounded to the cent,
                     // halves away from zero, as the client shows it.
                     const int64_t off =
                         (*coupon)["type"] == 1 ? value : total - percentOff(total, value);
                     // Keeps a fixed coupon from exceeding the price: 5000 off a total of 1999 is
                     // recorded as 1999 and leaves 0 to pay.
                     discount = std::clamp<int64_t>(off, 0, total);
                     total -= discount.get<int64_t>();
                     couponId = (*coupon)["id"];
                 }
                 // A change of plan takes the current plan's unused value off
                 // the total (its monthly price for the days left), never below 0.
                 const bool changeOfPlan = a->planId && a->planId != (*plan)["id"];
                 Json surplus = nullptr;
                 if (changeOfPlan) {
                     const Json *current = store.planById(a->planId);
                     const int64_t monthly = current ? periodPrice(*current, "month_price") : 0;
                     // Whole days only, as the division drops the rest: 36 hours left count as 1
                     // day. An expired plan counts as 0 and not as a negative number.
                     const int64_t daysLeft =
                         std::max<int64_t>(0, (a->expiredAt - nowSeconds()) / 86400);
                     // Capped at 30 days, so the credit is at most one month's price. At 1500 a
                     // month, 12 days left give 1500 * 12 / 30 = 600, and 200 days left give 1500.
                     // max() turns the -1 of a plan without a monthly price into no credit.
                     const int64_t unused =
                         std::max<int64_t>(0, monthly) * std::min<int64_t>(daysLeft, 30) / 30;
                     // The credit is limited by what remains after the coupon: 600 unused against
                     // a total of 400 records a surplus of 400 and leaves 0. The part above that
                     // is not paid out.
                     surplus = std::min(unused, total);
                     total -= surplus.get<int64_t>();
                 }
                 // The random tail keeps apart orders made within the same second. This text is
                 // how later calls find the order.
                 const std::string tradeNo = std::to_string(nowSeconds()) + randomHex(4);
                 // "type" is 2 when the account already has this plan, 3 when it has another one
                 // and 1 when it has none. Status 0 means unpaid, the state that checkout and
                 // cancel insist on. "total_amount" is what is left after coupon and surplus, and
                 // checkout charges from it.
                 store.orders.push_back(
                     Json{{"invite_user_id", nullptr},
                          {"plan_id", (*plan)["id"]},
                          {"coupon_id", couponId},
                          {"payment_id", nullptr},
                          {"type", a->planId == (*plan)["id"] ? 2 : (a->planId ? 3 : 1)},
                          {"period", period},
                          {"trade_no", tradeNo},
                          {"callback_no", nullptr},
                          {"total_amount", total},
                          {"handling_amount", nullptr},
                          {"discount_amount", discount},
                          {"surplus_amount", surplus},
                          {"refund_amount", nullptr},
                          {"balance_amount", nullptr},
                          {"surplus_order_ids", nullptr},
                          {"status", 0},
                          {"commission_status", 0},
                          {"commission_balance", 0},
                          {"actual_commission_balance", nullptr},
                          {"paid_at", nullptr},
                          {"created_at", nowSeconds()},
                          {"updated_at", nowSeconds()},
                          {"email", a->email}});
                 sendJson(res, 200, dataOf(tradeNo));
             });

    // Takes the order by value, so the plan is added to a copy and the stored order keeps just its
    // plan_id. An order whose plan is no longer found gets null. Call it with the store's lock
    // held.
    const auto withPlan = [&store](Json order) {
        const Json *plan = store.planById(order["plan_id"].get<int64_t>());
        order["plan"] = plan ? *plan : Json(nullptr);
        return order;
    };

    addRoute(server, hooks, "GET", api + "/user/order/fetch",
             [&store, authed, withPlan](const auto &req, auto &res) {
                 std::lock_guard lock(store.mutex);
                 if (!authed(req, res))
                     return;
                 // Orders are appended as they are made, so walking backwards lists the newest
                 // first.
                 Json list = Json::array();
                 for (auto it = store.orders.rbegin(); it != store.orders.rend(); ++it)
                     list.push_back(withPlan(*it));
                 sendJson(res, 200, dataOf(list));
             });

    addRoute(server, hooks, "GET", api + "/user/order/detail",
             [&store, authed, withPlan](const auto &req, auto &res) {
                 std::lock_guard lock(store.mutex);
                 if (!authed(req, res))
                     return;
                 const Json *order = store.orderByTradeNo(req.get_param_value("trade_no"));
                 if (!order) {
                     sendJson(res, 400, messageBody("订单不存在或已支付"));
                     return;
                 }
                 // The extra fields below go on this copy as well. They are fixed values found
                 // only in the detail answer, so the order list does not carry them.
                 Json detail = withPlan(*order);
                 detail["id"] = 1;
                 detail["user_id"] = 1;
                 detail["try_out_plan_id"] = 0;
                 detail["payment_method"] = nullptr;
                 detail["payment_url"] = nullptr;
                 sendJson(res, 200, dataOf(detail));
             });

    addRoute(server, hooks, "GET", api + "/user/order/getPaymentMethod",
             [&store, authed](const auto &req, auto &res) {
                 std::lock_guard lock(store.mutex);
                 if (!authed(req, res))
                     return;
                 // Checkout expects the "id" of one of these entries as its "method", and reads
                 // the fees from the same list.
                 sendJson(res, 200, dataOf(store.paymentMethods));
             });

    addRoute(
        server, hooks, "POST", api + "/user/order/checkout",
        [&store, authed](const auto &req, auto &res) {
            std::lock_guard lock(store.mutex);
            Account *a = authed(req, res);
            if (!a)
                return;
            const Json b = bodyOf(req);
            // A mutable pointer into the store: the changes below are made on the stored order
            // itself, so detail and check show them afterwards. Only an order with status 0 gets
            // through, which keeps a paid or cancelled one from being charged.
            Json *order = store.orderByTradeNo(textOf(b.value("trade_no", Json())));
            if (!order || (*order)["status"] != 0) {
                sendJson(res, 400, messageBody("订单不存在或已支付"));
                return;
            }
            const int64_t method = intOf(b.value("method", Json()));
            (*order)["payment_id"] = method;
            const int64_t total = (*order)["total_amount"].get<int64_t>();
            if (method == 1) {
                // Method 1 pays from the account's balance. It must cover the whole total, as
                // there is no part payment; otherwise the order stays unpaid and can be tried
                // again with another method.
                if (a->balance < total) {
                    sendJson(res, 400, messageBody("账户余额不足"));
                    return;
                }
                a->balance -= total;
                (*order)["balance_amount"] = total;
                (*order)["status"] = 3;
                (*order)["paid_at"] = nowSeconds();
                // Called once the money is taken and the order carries its paid status and time.
                // Type -1 comes with true instead of an address, so the client has no page to
                // open.
                settlePaidOrder(*a, *order);
                sendJson(res, 200, Json{{"type", -1}, {"data", true}});
                return;
            }
            // The other methods do not finish the payment here. The order stays at status 0 and
            // the client gets an address under /pay/ that carries the trade number.
            const std::string tradeNo = (*order)["trade_no"].get<std::string>();
            // The channel's fee is recorded on the order, as the panel does.
            for (const auto &m : store.paymentMethods) {
                if (m["id"] != method)
                    continue;
                const Json &fixed = m["handling_fee_fixed"];
                const Json &percent = m["handling_fee_percent"];
                // The fee is a fixed amount plus a percentage of the total. The percentage may be
                // a number or a text; atof turns unreadable text into 0. With a total of 2000, 50
                // fixed and "2.5" percent, the fee is 50 + 50 = 100.
                int64_t fee = fixed.is_number() ? fixed.get<int64_t>() : 0;
                double rate = 0;
                if (percent.is_number())
                    rate = percent.get<double>();
                else if (percent.is_string())
                    rate = std::atof(percent.get<std::string>().c_str());
                fee += std::llround(double(total) * rate / 100.0);
                // The fee is kept apart and total_amount is not raised, so a second checkout of
                // the same order works it out from the same base. A fee of 0 writes nothing.
                if (fee > 0)
                    (*order)["handling_amount"] = fee;
            }
            // Methods 2 and 3 lead to the same page and differ in the type sent, 1 or 0, and in
            // the "?qr=1" at the end. Any other method falls through to the refusal below.
            if (method == 2) {
                sendJson(res, 200, Json{{"type", 1}, {"data", store.baseUrl + "/pay/" + tradeNo}});
                return;
            }
            if (method == 3) {
                sendJson(res, 200,
                         Json{{"type", 0}, {"data", store.baseUrl + "/pay/" + tradeNo + "?qr=1"}});
                return;
            }
            sendJson(res, 400, messageBody("支付方式不可用"));
        });

    addRoute(server, hooks, "GET", api + "/user/order/check",
             [&store, authed](const auto &req, auto &res) {
                 std::lock_guard lock(store.mutex);
                 if (!authed(req, res))
                     return;
                 const Json *order = store.orderByTradeNo(req.get_param_value("trade_no"));
                 if (!order) {
                     sendJson(res, 400, messageBody("订单不存在"));
                     return;
                 }
                 // Sends the bare status number: 0 as created, 2 after a cancel, 3 after payment
                 // from the balance.
                 sendJson(res, 200, dataOf((*order)["status"]));
             });

    addRoute(server, hooks, "POST", api + "/user/order/cancel",
             [&store, authed](const auto &req, auto &res) {
                 std::lock_guard lock(store.mutex);
                 if (!authed(req, res))
                     return;
                 Json *order = store.orderByTradeNo(req.get_param_value("trade_no"));
                 if (!order) {
                     sendJson(res, 400, messageBody("订单不存在"));
                     return;
                 }
                 // Only an unpaid order can be cancelled, so a paid one is never turned back and a
                 // second cancel is refused. The cancelled order stays in the list with status 2
                 // and no longer blocks order/save.
                 if ((*order)["status"] != 0) {
                     sendJson(res, 400, messageBody("只可以取消待支付订单"));
                     return;
                 }
                 (*order)["status"] = 2;
                 sendJson(res, 200, dataOf(true));
             });

    addRoute(server, hooks, "GET", api + "/user/ticket/fetch",
             [&store, authed](const auto &req, auto &res) {
                 std::lock_guard lock(store.mutex);
                 if (!authed(req, res))
                     return;
                 if (req.has_param("id")) {
                     // One ticket is sent whole, with its messages; the list further down leaves
                     // them out. An unreadable id is looked up as 0.
                     const Json *ticket = store.ticketById(intOf(Json(req.get_param_value("id"))));
                     if (!ticket) {
                         sendJson(res, 400, messageBody("工单不存在"));
                         return;
                     }
                     sendJson(res, 200, dataOf(*ticket));
                     return;
                 }
                 Json list = Json::array();
                 for (auto it = store.tickets.rbegin(); it != store.tickets.rend(); ++it) {
                     // A copy, so that erasing the messages does not touch the stored ticket.
                     // Walking backwards puts the newest ticket first, by creation and not by last
                     // reply.
                     Json t = *it;
                     t.erase("message");
                     list.push_back(t);
                 }
                 sendJson(res, 200, dataOf(list));
             });

    addRoute(server, hooks, "POST", api + "/user/ticket/save",
             [&store, authed](const auto &req, auto &res) {
                 std::lock_guard lock(store.mutex);
                 if (!authed(req, res))
                     return;
                 const std::string subject = req.get_param_value("subject");
                 const std::string text = req.get_param_value("message");
                 if (subject.empty() || text.empty()) {
                     sendJson(res, 422, messageBody("工单主题和内容不能为空"));
                     return;
                 }
                 // The ticket takes one id and its first message the next: from a counter at 40,
                 // the ticket is 40, the message 41, and the counter ends at 42. The message's
                 // "ticket_id" repeats the ticket's id, not its own.
                 const int64_t id = store.nextId++;
                 store.tickets.push_back(
                     Json{{"id", id},
                          {"user_id", 1},
                          {"subject", subject},
                          {"level", intOf(Json(req.get_param_value("level")))},
                          {"status", 0},
                          {"reply_status", 0},
                          {"created_at", nowSeconds()},
                          {"updated_at", nowSeconds()},
                          {"message", Json::array({Json{{"id", store.nextId++},
                                                        {"user_id", 1},
                                                        {"ticket_id", id},
                                                        {"message", text},
                                                        {"created_at", nowSeconds()},
                                                        {"updated_at", nowSeconds()},
                                                        {"is_me", true}}})}});
                 sendJson(res, 200, dataOf(true));
             });

    addRoute(server, hooks, "POST", api + "/user/ticket/reply",
             [&store, authed](const auto &req, auto &res) {
                 std::lock_guard lock(store.mutex);
                 if (!authed(req, res))
                     return;
                 const Json b = bodyOf(req);
                 // Unlike ticket/save, this route reads a JSON body, where the id may be a number
                 // or a text. The pointer leads into the store, so the reply is added to the
                 // stored ticket.
                 Json *ticket = store.ticketById(intOf(b.value("id", Json())));
                 if (!ticket) {
                     sendJson(res, 400, messageBody("工单不存在"));
                     return;
                 }
                 // Any status but 0 counts as closed. The check comes before the message is added,
                 // so a refused reply changes neither the conversation nor its update time, and
                 // uses up no id.
                 if ((*ticket)["status"] != 0) {
                     sendJson(res, 400, messageBody("工单已关闭，无法回复"));
                     return;
                 }
                 (*ticket)["message"].push_back(
                     Json{{"id", store.nextId++},
                          {"user_id", 1},
                          {"ticket_id", (*ticket)["id"]},
                          {"message", textOf(b.value("message", Json()))},
                          {"created_at", nowSeconds()},
                          {"updated_at", nowSeconds()},
                          {"is_me", true}});
                 (*ticket)["updated_at"] = nowSeconds();
                 sendJson(res, 200, dataOf(true));
             });

    addRoute(server, hooks, "POST", api + "/user/ticket/close",
             [&store, authed](const auto &req, auto &res) {
                 std::lock_guard lock(store.mutex);
                 if (!authed(req, res))
                     return;
                 Json *ticket = store.ticketById(intOf(bodyOf(req).value("id", Json())));
                 // The ticket's present status is not checked, so closing a closed ticket succeeds
                 // and changes nothing. From then on ticket/reply refuses it, and no route here
                 // opens it again.
                 if (!ticket) {
                     sendJson(res, 400, messageBody("工单不存在"));
                     return;
                 }
                 (*ticket)["status"] = 1;
                 sendJson(res, 200, dataOf(true));
             });
}

// The shape of a refusal: the text stands under "message" with no "data" key. It is built key by
// key for the same reason as in dataOf.
Json messageBody(const std::string &text) {
    Json j = Json::object();
    j["message"] = text;
    return j;
}

} // namespace standin
