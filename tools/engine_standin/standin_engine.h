#pragma once

// The stand-in engine's state and its answers to the app's requests.

#include "standin_hooks.h"
#include "standin_link.h"
#include "standin_load.h"
#include "standin_profile.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

using Json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

struct FakeConnection {
    std::string id;
    std::string host;
    std::string chain;
    std::int64_t upload = 0;
    std::int64_t download = 0;
    std::string start;
};

class Engine {
public:
    Engine(Hooks hooks, Link &link);

    // Runs until the app closes the link or asks for shutdown; gives the exit code.
    int run();

    // Deterministic delay of a proxy in milliseconds; -1 when its test times out.
    static int delayOf(const std::string &name);

private:
    struct Outgoing {
        Clock::time_point due;
        std::string line;
    };

    void handleLine(std::string_view line);
    Json answer(const std::string &method, const Json &data, bool &exitAfter);
    void send(const Json &object);
    // Sends a line (without its ending) at once, or after a pause.
    void send(std::string line, std::chrono::milliseconds after);
    void sendEvent(const std::string &type, Json data);
    void flushDue();
    void tick();

    std::string updateConfig(const Json &params);
    std::string changeProxy(const Json &params);
    Json testDelay(const Json &params);
    std::string proxiesText() const;
    std::string groupNow(const GroupEntry &group) const;
    Json connectionsJson() const;
    // One connection record as getConnections lists it and a request event carries it.
    static Json connectionJson(const FakeConnection &connection, int sourcePort);
    Json providerJson(const ProviderEntry &provider) const;
    void openConnections();
    void sendFloodLines();
    void sendFloodRequests();

    Hooks m_hooks;
    Link &m_link;
    bool m_init = false;
    bool m_listening = false;
    bool m_logging = false;
    std::string m_homeDir;
    std::string m_profileName;
    Profile m_profile;
    Json m_geoXUrl = Json::object();
    std::map<std::string, std::string> m_selected;
    std::vector<FakeConnection> m_connections;
    int m_connectionCounter = 0;
    std::int64_t m_totalUp = 0;
    std::int64_t m_totalDown = 0;
    std::int64_t m_rateUp = 0;
    std::int64_t m_rateDown = 0;
    std::int64_t m_logCounter = 0;
    Clock::time_point m_lastTick = Clock::now();
    std::deque<Outgoing> m_outgoing;
    Flood m_flood;
    Flood m_requestFlood;
};

} // namespace standin
