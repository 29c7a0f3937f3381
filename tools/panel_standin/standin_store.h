#pragma once

// The stand-in's in-memory panel: one demo account with its subscription,
// plans, a coupon, orders, tickets, notices, invite codes, traffic logs and
// gift cards. Every access holds the store's lock.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace standin {

using Json = nlohmann::ordered_json;

struct Account {
    std::string email;
    std::string password;
    std::string token;          // set by a sign-in
    std::string subscribeToken; // part of the subscription address
    int64_t balance = 0;
    int64_t commissionBalance = 0;
    int64_t planId = 0;
    int64_t expiredAt = 0;
    int64_t u = 0;
    int64_t d = 0;
    int64_t transferEnable = 0;
};

// What the guest configuration serves and registration enforces.
struct GuestRules {
    int emailVerify = 1; // 1: an e-mail code is needed
    int inviteForce = 0; // 1: an existing invite code is needed
    std::vector<std::string> suffixes{"gmail.com", "@qq.com", "163.com"}; // allowed domains
};

struct Store {
    std::mutex mutex;
    std::string baseUrl;                          // "http://127.0.0.1:PORT"
    std::string dnsName = "config.tidewell.test"; // the name with a TXT record
    std::string updateVersion = "9.9.0";
    std::map<std::string, Account> accounts; // by e-mail
    std::map<std::string, std::string> emailCodes;
    GuestRules guest;
    Json plans = Json::array();
    Json coupons = Json::array();
    Json orders = Json::array();
    Json tickets = Json::array();
    Json notices = Json::array();
    Json inviteCodes = Json::array();
    Json trafficLogs = Json::array();
    Json giftCards = Json::array();
    Json paymentMethods = Json::array();
    int64_t nextId = 100;

    void seed(const std::string &demoEmail, const std::string &demoPassword);
    Account *accountByToken(const std::string &token);
    Json *planById(int64_t id);
    Json *orderByTradeNo(const std::string &tradeNo);
    Json *ticketById(int64_t id);
    Account *accountBySubscribeToken(const std::string &token);
};

// What a paid order does to its account: the plan becomes the account's; a
// traffic reset also sets the used traffic back to zero.
void settlePaidOrder(Account &account, const Json &order);

// The catalogue the benchmark and the tests ask for: `count` plans, every
// second with an HTML description, the others with a JSON feature list.
Json generatedPlans(int count);

int64_t nowSeconds();
std::string randomHex(size_t bytes);
std::string base64Encode(const std::string &data);

} // namespace standin
