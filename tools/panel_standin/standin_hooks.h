#pragma once

// Test hooks of the panel stand-in: scripted answers for a route (a status,
// a body, a delay, a number of times) and a log of the requests received.

#include "platform/result.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace standin {

using Json = nlohmann::ordered_json;

struct Override {
    std::string method; // empty: any method
    std::string path;   // exact path, e.g. "/api/v1/user/info"
    int times = 1;      // answers left; negative: for ever
    int status = 500;
    std::string body; // sent as it is
    std::string contentType = "application/json";
    int delayMs = 0;          // wait before answering
    bool passThrough = false; // only delay, then answer normally
    bool drop = false;        // handle normally, then close without the answer
};

class Hooks {
public:
    // Queued behind the earlier ones for its route; one for ever (times < 0)
    // replaces an earlier one for ever of the same method and path.
    void add(Override o);
    void clear();
    // The override that answers this request now, if any (uses one of its times).
    std::optional<Override> take(const std::string &method, const std::string &path);

    void record(const httplib::Request &req);
    Json requests(const std::string &path) const;

private:
    mutable std::mutex m_mutex;
    std::vector<Override> m_overrides;
    std::vector<Json> m_requests;
};

// "ROUTE=N" style flags: --fail, --slow, --status, --malformed. Fails with
// the text to print for a flag it does not take.
tw::platform::Result<> parseFlag(const std::string &flag, const std::string &value, Hooks &hooks);

// Admin routes under "/__admin": override, requests, reset.
void installAdminRoutes(httplib::Server &server, Hooks &hooks,
                        const std::function<void()> &resetStore);

} // namespace standin
