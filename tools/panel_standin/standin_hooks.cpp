/*
 * Holds the scripted answers and the request log behind one mutex, as httplib's threads use them
 * at the same time. Overrides come from the command line through parseFlag or, while the server
 * runs, from the admin routes; both end in Hooks::add. take then picks the first held override
 * that fits a request, so the order of adding decides which one answers.
 */
#include "standin_hooks.h"

namespace standin {

void Hooks::add(Override o) {
    std::lock_guard lock(m_mutex);
    // An answer for ever would stand in front of everything scripted after it
    // for the same route: a new one takes its place, so a walk can switch a
    // route (the configuration's chat provider) as often as it likes.
    // Counted answers still queue in the order they came.
    std::erase_if(m_overrides, [&o](const Override &held) {
        // Methods are compared as text, so one for ever with an empty method and one for GET on
        // the same path are both kept, and the earlier one answers GET.
        return held.times < 0 && held.path == o.path && held.method == o.method;
    });
    m_overrides.push_back(std::move(o));
}

void Hooks::clear() {
    std::lock_guard lock(m_mutex);
    m_overrides.clear();
    m_requests.clear();
}

// An empty method in the override fits any request method, but the path must match exactly.
std::optional<Override> Hooks::take(const std::string &method, const std::string &path) {
    std::lock_guard lock(m_mutex);
    for (auto it = m_overrides.begin(); it != m_overrides.end(); ++it) {
        if (it->path != path || (!it->method.empty() && it->method != method))
            continue;
        // Copied before the countdown, since erasing the entry invalidates the iterator. With
        // times 2, the first call leaves 1 and the second reaches 0 and removes the entry; a
        // negative count is not lowered, so that entry stays.
        Override found = *it;
        if (it->times > 0 && --it->times == 0)
            m_overrides.erase(it);
        return found;
    }
    return std::nullopt;
}

// Only the four headers listed below are kept, and a query parameter given twice keeps its last
// value.
void Hooks::record(const httplib::Request &req) {
    Json entry = Json::object();
    entry["method"] = req.method;
    entry["path"] = req.path;
    Json query = Json::object();
    for (const auto &[k, v] : req.params)
        query[k] = v;
    entry["params"] = query;
    Json headers = Json::object();
    for (const char *name : {"Authorization", "Content-Type", "Accept", "User-Agent"}) {
        if (req.has_header(name))
            headers[name] = req.get_header_value(name);
    }
    entry["headers"] = headers;
    entry["body"] = req.body;
    // Locked only now, so other threads do not wait while the entry is being built.
    std::lock_guard lock(m_mutex);
    m_requests.push_back(std::move(entry));
}

// Returns copies in the order received; an empty path selects the whole log. Reading r["path"]
// from a const entry needs the key to exist, which record sees to.
Json Hooks::requests(const std::string &path) const {
    std::lock_guard lock(m_mutex);
    Json out = Json::array();
    for (const auto &r : m_requests) {
        if (path.empty() || r["path"] == path)
            out.push_back(r);
    }
    return out;
}

tw::platform::Result<> parseFlag(const std::string &flag, const std::string &value, Hooks &hooks) {
    using tw::platform::Failure;
    // Splits at the last equals sign, so a route may contain one itself: "/a=b=3" gives route
    // "/a=b" and value "3". The method stays empty, so a flag applies to every method.
    const auto eq = value.rfind('=');
    if (eq == std::string::npos || eq == 0) {
        return Failure{flag + " expects ROUTE=VALUE"};
    }
    Override o;
    o.path = value.substr(0, eq);
    const std::string arg = value.substr(eq + 1);
    try {
        if (flag == "--fail") {
            // "--fail /x=2" scripts two answers with status 500, after which take has removed the
            // entry.
            o.times = std::stoi(arg);
            o.status = 500;
            o.body = R"({"message":"stand-in failure"})";
        } else if (flag == "--slow") {
            o.times = -1;
            o.delayMs = std::stoi(arg);
            o.passThrough = true;
        } else if (flag == "--status") {
            o.times = -1;
            o.status = std::stoi(arg);
            o.body = R"({"message":"stand-in status"})";
        } else if (flag == "--malformed") {
            // Status 200 with a body that is not JSON gets a client past its status check and into
            // its parser.
            o.times = std::stoi(arg);
            o.status = 200;
            o.body = "<html>not json";
            o.contentType = "text/html";
        } else {
            return Failure{"unknown flag " + flag};
        }
    } catch (const std::exception &) {
        // Also reached for an empty value, as in "/x=", and for a number too large for int.
        return Failure{flag + ": not a number: " + arg};
    }
    hooks.add(std::move(o));
    return {};
}

void installAdminRoutes(httplib::Server &server, Hooks &hooks,
                        const std::function<void()> &resetStore) {
    server.Post("/__admin/override", [&hooks](const httplib::Request &req, httplib::Response &res) {
        // With false as the last argument a syntax error yields a discarded value instead of an
        // exception; that is not an object, so it gets the 400 below.
        const Json j = Json::parse(req.body, nullptr, false);
        if (!j.is_object() || !j.contains("path")) {
            res.status = 400;
            res.set_content(R"({"message":"expects {\"path\":...}"})", "application/json");
            return;
        }
        Override o;
        o.path = j.value("path", "");
        o.method = j.value("method", "");
        // These defaults differ from those of Override: {"path":"/x"} alone scripts one answer
        // with status 200, not 500.
        o.times = j.value("times", 1);
        o.status = j.value("status", 200);
        // "json" wins over "body" when both are given.
        if (j.contains("json"))
            o.body = j["json"].dump();
        else
            o.body = j.value("body", "");
        o.contentType = j.value("content_type", "application/json");
        o.delayMs = j.value("delay_ms", 0);
        o.passThrough = j.value("pass_through", false);
        o.drop = j.value("drop", false);
        hooks.add(std::move(o));
        res.set_content(R"({"data":true})", "application/json");
    });
    server.Get("/__admin/requests", [&hooks](const httplib::Request &req, httplib::Response &res) {
        res.set_content(hooks.requests(req.get_param_value("path")).dump(), "application/json");
    });
    // resetStore is copied into the handler because the caller's function object may be gone by
    // the time a request arrives. hooks.clear() has released its mutex before resetStore takes the
    // store's, so the two are not held together here.
    server.Post("/__admin/reset",
                [&hooks, resetStore](const httplib::Request &, httplib::Response &res) {
                    hooks.clear();
                    resetStore();
                    res.set_content(R"({"data":true})", "application/json");
                });
}

} // namespace standin
