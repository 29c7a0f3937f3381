/*
 * Serves what the app fetches besides the panel's own API: remote configuration, update manifest,
 * subscription profile and payment page. The JSON documents are built anew for each request from
 * the shared Store, so a change to the store shows in the next answer. The same configuration goes
 * out as plain JSON, as Base64 and inside a DNS TXT answer. Handlers that use the store hold its
 * mutex while they do, because httplib runs them on several threads. Registration order matters,
 * since the pattern at the end matches nearly every address.
 */
#include "standin_images.h"
#include "standin_routes.h"

namespace standin {

namespace {

// One key and its value (a braced single pair would be read as a list).
Json single(const char *key, const Json &value) {
    Json j = Json::object();
    j[key] = value;
    return j;
}

// Call with store.mutex held. The links start with baseUrl, which main sets only after the port is
// bound, so they work with --port 0 too. Json is the ordered kind, so the keys go out in the order
// written here.
Json remoteConfig(const Store &store) {
    const std::string &base = store.baseUrl;
    return Json{{"host_source", base + "/"},
                {"Customer", base + "/community"},
                {"crisp", "00000000-0000-4000-8000-000000000000"},
                {"InviteLink", base + "/#/register?code="},
                {"UpdateUrl", base + "/update.json"},
                {"notice", 1},
                {"exchange", 1},
                {"TrafficDetails", 1},
                {"OnlineTicket", 1},
                {"hosts", Json::array({base})},
                {"Carousel", Json::array({Json{{"Carouselimages", base + "/static/banner-1.png"},
                                               {"Carouseladdress", base + "/promo/1"}},
                                          Json{{"Carouselimages", base + "/static/banner-2.png"},
                                               {"Carouseladdress", base + "/promo/2"}}})},
                {"campusHosts",
                 Json::array({"10.10.0.1 portal.campus.test", "10.10.0.2 auth.campus.test"})},
                {"Authentication", ""}};
}

// Call with store.mutex held. The version goes into both the version field and the Windows file
// name: "1.2.0" gives "Tidewell-1.2.0-setup.exe", while the macOS file name stays the same. The
// top-level download_url stands beside the links for each platform and has a path of its own.
Json manifest(const Store &store, const std::string &version) {
    const std::string file = "Tidewell-" + version + "-setup.exe";
    return Json{
        {"version", version},
        {"body", "- 修复若干问题\n- 提升连接稳定性"},
        {"download_url", store.baseUrl + "/download/" + file},
        {"platforms",
         Json{{"windows", single("download_url", store.baseUrl + "/download/win/" + file)},
              {"macos", single("download_url", store.baseUrl + "/download/mac/Tidewell.dmg")}}}};
}

// A TXT answer as DNS-over-HTTPS resolvers give it: the record split into
// quoted strings of at most 255 characters, after an unrelated record.
Json txtAnswer(const std::string &name, const std::string &text) {
    // A text of 600 characters becomes three quoted strings of 255, 255 and 90, with a space
    // between them. A client has to drop the quotes and spaces and join the pieces to get the text
    // back. Nothing is escaped here, which suits the Base64 text passed in, as its alphabet has
    // neither quotes nor backslashes.
    std::string data;
    for (size_t i = 0; i < text.size(); i += 255) {
        if (!data.empty())
            data += ' ';
        data += '"' + text.substr(i, 255) + '"';
    }
    // Type 5 is a CNAME and 16 a TXT record. With the CNAME first, a client that takes the first
    // answer without looking at its type ends up with the alias instead of the configuration.
    return Json{
        {"Status", 0},
        {"TC", false},
        {"RD", true},
        {"RA", true},
        {"AD", false},
        {"CD", false},
        {"Question", Json::array({Json{{"name", name + "."}, {"type", 16}}})},
        {"Answer",
         Json::array(
             {Json{{"name", name + "."}, {"type", 5}, {"TTL", 60}, {"data", "alias." + name + "."}},
              Json{{"name", name + "."}, {"type", 16}, {"TTL", 60}, {"data", data}}})}};
}

// The same profile goes to every account. Names tie its parts together: each entry in a group's
// list must be a proxy, another group or a built-in such as DIRECT, and the rules in turn point at
// groups. Renaming a proxy or group therefore means changing every place that mentions it.
std::string subscriptionYaml(const std::string &base) {
    (void)base;
    // The YAML starts right after the parenthesis so that no blank line comes first. Indentation
    // inside the raw string is part of the YAML, and the text must not contain a closing
    // parenthesis followed by a double quote, which would end the literal.
    return R"(mixed-port: 7890
allow-lan: false
mode: rule
log-level: info
external-controller: 127.0.0.1:9090
dns:
  enable: true
  ipv6: false
  enhanced-mode: fake-ip
  nameserver:
    - 223.5.5.5
    - 119.29.29.29
proxies:
  - {name: "香港 01", type: ss, server: hk01.node.tidewell.test, port: 20001, cipher: aes-256-gcm, password: "standin-ss-password", udp: true}
  - {name: "香港 02", type: vmess, server: hk02.node.tidewell.test, port: 443, uuid: 7f6e5d4c-3b2a-4190-8a7b-6c5d4e3f2a1b, alterId: 0, cipher: auto, tls: true, network: ws, ws-opts: {path: /ws, headers: {Host: hk02.node.tidewell.test}}}
  - {name: "日本 01", type: trojan, server: jp01.node.tidewell.test, port: 443, password: "standin-trojan-password", sni: jp01.node.tidewell.test, udp: true}
  - {name: "新加坡 01", type: ss, server: sg01.node.tidewell.test, port: 20003, cipher: chacha20-ietf-poly1305, password: "standin-ss-password"}
  - {name: "美国 01", type: vless, server: us01.node.tidewell.test, port: 443, uuid: 7f6e5d4c-3b2a-4190-8a7b-6c5d4e3f2a1b, tls: true, network: tcp, servername: us01.node.tidewell.test}
proxy-groups:
  - name: 节点选择
    type: select
    proxies: [自动选择, 故障转移, "香港 01", "香港 02", "日本 01", "新加坡 01", "美国 01", DIRECT]
  - name: 自动选择
    type: url-test
    url: http://www.gstatic.com/generate_204
    interval: 300
    tolerance: 50
    proxies: ["香港 01", "香港 02", "日本 01", "新加坡 01", "美国 01"]
  - name: 故障转移
    type: fallback
    url: http://www.gstatic.com/generate_204
    interval: 300
    proxies: ["香港 01", "日本 01", "美国 01"]
  - name: 漏网之鱼
    type: select
    proxies: [节点选择, DIRECT]
rules:
  - DOMAIN-SUFFIX,local,DIRECT
  - IP-CIDR,127.0.0.0/8,DIRECT,no-resolve
  - IP-CIDR,192.168.0.0/16,DIRECT,no-resolve
  - DOMAIN-SUFFIX,google.com,节点选择
  - DOMAIN-KEYWORD,github,节点选择
  - GEOIP,CN,DIRECT
  - MATCH,漏网之鱼
)";
}

} // namespace

// The handlers keep a reference to store, so it has to outlive the server. Call this before
// installAdminRoutes or after it; the last pattern below leaves the admin addresses free either
// way.
void installDistributionRoutes(httplib::Server &server, Store &store, Hooks &hooks) {
    installStaticImages(server, hooks);
    addRoute(server, hooks, "GET", "/config.json", [&store](const auto &, auto &res) {
        std::lock_guard lock(store.mutex);
        // Indented for people who open the address; the Base64 form below encodes the compact dump
        // instead.
        res.set_content(remoteConfig(store).dump(2), "application/json");
    });
    addRoute(server, hooks, "GET", "/config.b64", [&store](const auto &, auto &res) {
        std::lock_guard lock(store.mutex);
        res.set_content(base64Encode(remoteConfig(store).dump()), "text/plain");
    });

    // Both resolver styles; only the configured name has a TXT record.
    const auto txt = [&store](const httplib::Request &req, httplib::Response &res) {
        const std::string name = req.get_param_value("name");
        std::lock_guard lock(store.mutex);
        // The type is checked before the name, so a query for another type gets status 0 with no
        // records, whatever name it asks for. A query without a type ends here too.
        if (req.get_param_value("type") != "TXT" && req.get_param_value("type") != "16") {
            sendJson(res, 200, Json{{"Status", 0}, {"Answer", Json::array()}});
            return;
        }
        if (name != store.dnsName && name != store.dnsName + ".") {
            // Status 3 is the DNS code for a name that does not exist. The comparison above is
            // exact, apart from one optional trailing dot.
            sendJson(res, 200, single("Status", 3));
            return;
        }
        // Passes the configured name, not the one asked for: txtAnswer adds the final dot itself,
        // and a query that already ended in one would get two.
        sendJson(res, 200, txtAnswer(store.dnsName, base64Encode(remoteConfig(store).dump())));
    };
    addRoute(server, hooks, "GET", "/resolve", txt);
    // txt is captured by copy because the local variable is gone once this function returns, while
    // the handler lives on with the server.
    addRoute(server, hooks, "GET", "/dns-query",
             [txt](const httplib::Request &req, httplib::Response &res) {
                 // The header must be exactly this value; a list that merely includes it gets the
                 // 400.
                 if (req.get_header_value("Accept") != "application/dns-json") {
                     res.status = 400;
                     res.set_content("expects Accept: application/dns-json", "text/plain");
                     return;
                 }
                 txt(req, res);
             });

    addRoute(server, hooks, "GET", "/update.json", [&store](const auto &, auto &res) {
        std::lock_guard lock(store.mutex);
        res.set_content(manifest(store, store.updateVersion).dump(2), "application/json");
    });
    addRoute(server, hooks, "GET", "/update.b64", [&store](const auto &, auto &res) {
        std::lock_guard lock(store.mutex);
        res.set_content(base64Encode(manifest(store, store.updateVersion).dump()), "text/plain");
    });

    addRoute(
        server, hooks, "GET", "/api/v1/client/subscribe", [&store](const auto &req, auto &res) {
            std::lock_guard lock(store.mutex);
            // The pointer leads into the store, so the lock has to last until the headers below
            // are built.
            const Account *a = store.accountBySubscribeToken(req.get_param_value("token"));
            if (!a) {
                sendJson(res, 403, single("message", "token is error"));
                return;
            }
            // Usage travels in a header, apart from the YAML. With u 100, d 200, transferEnable
            // 1000 and expiredAt 1900000000 it reads "upload=100; download=200; total=1000;
            // expire=1900000000".
            res.set_header("subscription-userinfo",
                           "upload=" + std::to_string(a->u) + "; download=" + std::to_string(a->d) +
                               "; total=" + std::to_string(a->transferEnable) +
                               "; expire=" + std::to_string(a->expiredAt));
            // The filename* form names its character set and percent-encodes the rest, which keeps
            // the header plain ASCII.
            res.set_header("content-disposition",
                           "attachment;filename*=UTF-8''Tidewell%20%E6%BC%94%E7%A4%BA");
            res.set_header("profile-update-interval", "24");
            res.set_content(subscriptionYaml(store.baseUrl), "text/yaml; charset=utf-8");
        });

    // The payment page of the online and QR-code channels: opening it pays.
    server.Get(R"(/pay/(\w+))", [&store](const httplib::Request &req, httplib::Response &res) {
        // matches[1] is the trade number from the address. The lock covers the order and the
        // accounts together, so no other handler that takes it sees a paid order with the plan not
        // yet switched.
        std::lock_guard lock(store.mutex);
        Json *order = store.orderByTradeNo(req.matches[1]);
        if (!order) {
            res.status = 404;
            res.set_content("<html><body>订单不存在</body></html>", "text/html; charset=utf-8");
            return;
        }
        // Only an order at status 0 is changed. Opening the page again keeps the first paid_at and
        // leaves the plan alone, but shows the same success page.
        if ((*order)["status"] == 0) {
            (*order)["status"] = 3;
            (*order)["paid_at"] = nowSeconds();
            // Accounts are keyed by email and the order carries its buyer's, so the match finds
            // whose plan to switch. If no account matches, the order still counts as paid.
            for (auto &[email, account] : store.accounts) {
                if ((*order)["email"] == email)
                    account.planId = (*order)["plan_id"].get<int64_t>();
            }
        }
        // The pattern \w+ lets only letters, digits and underscores through, so the number can go
        // into the page without HTML escaping.
        res.set_content("<html><body><h1>支付成功</h1><p>订单 " + std::string(req.matches[1]) +
                            " 已支付，请返回应用。</p></body></html>",
                        "text/html; charset=utf-8");
    });

    // Any other address: only scripted answers, else 404 (so tests can script
    // hosts with paths of their own).
    for (const char *method : {"GET", "POST"}) {
        // httplib takes the first registered pattern that matches, so this one has to come after
        // the routes above. main installs the admin routes later still, hence the lookahead:
        // "/nowhere" ends in the 404, while "/__admin/reset" does not match and goes on to its own
        // handler.
        addRoute(server, hooks, method, R"((?!/__admin/).*)", [](const auto &, auto &res) {
            sendJson(res, 404, single("message", "Not Found"));
        });
    }
}

} // namespace standin
