/*
 * Plays the engine's side of one link, answering requests from state held in memory: the loaded
 * profile, proxy selections, connections and traffic totals. A single loop in run reads lines,
 * hands them to handleLine and answer, writes what has fallen due and advances the made-up
 * traffic. Replies and events leave through the same send, which keeps a queue sorted by due time.
 * initClash names the directory updateConfig reads profiles from, so it comes first, and a
 * profile's groups exist only once updateConfig has loaded it. Hooks can silence, fail or delay
 * single methods.
 */
#include "standin_engine.h"

#include "standin_geodata.h"
#include "standin_live_connections.h"
#include "standin_request.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>

namespace standin {
namespace {

// 32-bit FNV-1a hash. Unsigned arithmetic wraps, and taking bytes as unsigned char keeps values
// above 127 from being sign-extended, so a name hashes alike in each run, which delayOf relies on.
std::uint32_t fnv1a(const std::string &s) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : s) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

// Takes its own copy to change. The unsigned char parameter matters: std::tolower is undefined for
// negative values, which bytes of non-ASCII names can be.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// UTC time with six fraction digits. 5000042 microseconds split into 5 seconds and a remainder of
// 42, which the zero padding prints as ".000042".
std::string isoNow() {
    const auto now = std::chrono::system_clock::now();
    const auto us =
        std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    const std::time_t secs = static_cast<std::time_t>(us / 1000000);
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    char frac[16];
    std::snprintf(frac, sizeof frac, ".%06lld", static_cast<long long>(us % 1000000));
    return std::string(buf) + frac + "Z";
}

// A request's data that carries a parameter record arrives as JSON text.
Json decodeParams(const Json &data) {
    // Text that is not JSON throws here; handleLine catches it and makes a reply of it.
    if (data.is_string())
        return Json::parse(data.get<std::string>());
    return data;
}

// Data of another type, null included, gives an empty string instead of an exception.
std::string dataText(const Json &data) {
    return data.is_string() ? data.get<std::string>() : std::string();
}

// The methods whose replies carry a boolean; a request of one of them that
// fails is answered false, never with a text the app would refuse.
bool answersBoolean(const std::string &method) {
    static const std::vector<std::string> methods = {
        "initClash",       "getIsInit",     "shutdown",     "resetTraffic", "closeConnections",
        "closeConnection", "startListener", "stopListener", "setState"};
    return std::find(methods.begin(), methods.end(), method) != methods.end();
}

} // namespace

// The floods read their rates from m_hooks, not from the parameter, which has been moved from by
// then; this needs m_hooks declared before them. The link is held by reference and must outlive
// the engine.
Engine::Engine(Hooks hooks, Link &link)
    : m_hooks(std::move(hooks))
    , m_link(link)
    , m_flood(m_hooks.logRate)
    , m_requestFlood(m_hooks.requestRate) {
    if (m_hooks.connections > 0)
        openLiveConnections(m_connections, m_hooks.connections, m_connectionCounter);
}

// Names with "timeout" in any letter case fail, as do hashes divisible by 5. Other hashes give 41
// to 439 ms: 1003 leaves 3 when divided by 5, so it passes, and 203 when divided by 400, so the
// delay is 243.
int Engine::delayOf(const std::string &name) {
    if (name == "DIRECT")
        return 12;
    if (name == "REJECT" || lower(name).find("timeout") != std::string::npos)
        return -1;
    const auto h = fnv1a(name);
    if (h % 5 == 0)
        return -1;
    return 40 + static_cast<int>(h % 400);
}

int Engine::run() {
    // These go straight to the link, so the padding and line ending hooks do not touch them.
    if (m_hooks.malformed) {
        // Lines an app must skip without dropping the link.
        m_link.writeRaw("this is not json\n");
        m_link.writeRaw("\n");
        m_link.writeRaw("{\"method\":\"noSuchMethod\",\"data\":null,\"id\":null}\n");
        // The bytes 0xff and 0xfe never occur in UTF-8, so this line has the outer form of a
        // message but text that a strict decoder refuses.
        m_link.writeRaw("{\"method\":\"message\",\"data\":\"\xff\xfe broken\",\"id\":null}\n");
        m_link.writeRaw("[1, 2\r\n");
    }
    std::vector<std::string_view> lines;
    for (;;) {
        // The event interval is the longest wait; a queued line or a running flood can only
        // shorten it. With an interval of 1000 ms, a line due in 250 ms gives 250, and one already
        // overdue is clamped to 0.
        auto wait = m_hooks.eventInterval;
        if (!m_outgoing.empty()) {
            const auto untilDue = std::chrono::duration_cast<std::chrono::milliseconds>(
                m_outgoing.front().due - Clock::now());
            wait = std::clamp(untilDue, std::chrono::milliseconds(0), wait);
        }
        if (m_logging && m_flood.enabled())
            wait = std::min(wait, m_flood.untilNextBatch(Clock::now()));
        if (m_listening && m_requestFlood.enabled())
            wait = std::min(wait, m_requestFlood.untilNextBatch(Clock::now()));
        lines.clear();
        const bool open = m_link.readLines(wait, lines);
        for (const auto &line : lines) {
            handleLine(line);
        }
        flushDue();
        sendFloodLines();
        sendFloodRequests();
        // Tested only after the lines just read were handled, so requests that arrived together
        // with the close still take effect.
        if (!open) {
            std::cerr << "[standin] the app closed the link\n";
            return 0;
        }
        // The loop also wakes for input and queued lines, so the time since the last tick decides,
        // not the number of rounds.
        if (Clock::now() - m_lastTick >= m_hooks.eventInterval)
            tick();
    }
}

void Engine::handleLine(std::string_view line) {
    // Recorded before parsing, so bad lines and silenced requests are kept too. The stream closes
    // at the end of the block, which leaves the file complete up to this line while the engine
    // runs on.
    if (!m_hooks.recordFile.empty()) {
        std::ofstream record(m_hooks.recordFile, std::ios::app | std::ios::binary);
        record << line << '\n';
    }
    const auto request = readRequest(line);
    if (!request) {
        std::cerr << "[standin] bad request line: " << request.error() << '\n';
        return;
    }
    const std::string &method = request->method;
    // A silenced method is not carried out either: the state stays as it was.
    if (m_hooks.silent.count(method))
        return;
    bool exitAfter = false;
    Json result;
    try {
        // A failing hook takes the place of answer, so the request changes nothing; a shutdown
        // made to fail leaves exitAfter false and the engine running.
        const auto failing = m_hooks.fail.find(method);
        if (failing == m_hooks.fail.end())
            result = answer(method, request->data, exitAfter);
        else if (answersBoolean(method))
            result = false;
        else
            result = failing->second;
    } catch (const std::exception &e) {
        std::cerr << "[standin] " << method << " failed: " << e.what() << '\n';
        if (answersBoolean(method))
            result = false;
        else
            result = std::string(e.what());
    }
    // Tested after the request was carried out: startLog already reports itself, while stopLog
    // does not, so nothing follows the flood's closing count. The event is sent ahead of the
    // reply.
    if (m_logging)
        sendEvent("log", Json{{"LogLevel", "debug"}, {"Payload", "[API] handled " + method}});
    // A delayed reply only waits in the queue; later requests are handled meanwhile and their
    // replies may overtake it.
    const auto late = m_hooks.late.find(method);
    send(replyLine(*request, result),
         late == m_hooks.late.end() ? std::chrono::milliseconds(0) : late->second);
    // std::exit ends the process before run could write the queue, so it is emptied here without
    // regard to due times. The reply to shutdown is in it if that was delayed or other lines were
    // waiting.
    if (exitAfter) {
        while (!m_outgoing.empty()) {
            m_link.writeRaw(m_outgoing.front().line);
            m_outgoing.pop_front();
        }
        std::cerr << "[standin] shutdown\n";
        std::exit(0);
    }
}

// Carries out one request and gives the reply's data. Records such as traffic, connections and
// providers are dumped to text first, so they travel as a string inside the reply. Exceptions are
// left to handleLine.
Json Engine::answer(const std::string &method, const Json &data, bool &exitAfter) {
    if (method == "message")
        return "";
    // Without a home directory updateConfig looks below the current directory and updateGeoData
    // writes no file.
    if (method == "initClash") {
        m_homeDir = dataText(data);
        m_init = true;
        return true;
    }
    if (method == "getIsInit")
        return m_init;
    if (method == "forceGc")
        return true;
    if (method == "shutdown") {
        exitAfter = true;
        return true;
    }
    if (method == "validateConfig")
        return validateProfile(dataText(data));
    // An empty string means success and other text is the error message; changeProxy follows the
    // same rule.
    if (method == "updateConfig")
        return updateConfig(decodeParams(data));
    if (method == "getProxies")
        return proxiesText();
    if (method == "changeProxy")
        return changeProxy(decodeParams(data));
    if (method == "getTraffic")
        return Json{{"up", m_rateUp}, {"down", m_rateDown}}.dump();
    if (method == "getTotalTraffic")
        return Json{{"up", m_totalUp}, {"down", m_totalDown}}.dump();
    // Only the totals restart; the current rates and the bytes counted for each connection stay.
    if (method == "resetTraffic") {
        m_totalUp = m_totalDown = 0;
        return true;
    }
    if (method == "asyncTestDelay")
        return testDelay(decodeParams(data)).dump();
    if (method == "getConnections")
        return connectionsJson().dump();
    if (method == "closeConnections") {
        m_connections.clear();
        return true;
    }
    if (method == "closeConnection") {
        const auto id = dataText(data);
        // An id that matches nothing removes nothing and is still answered true.
        std::erase_if(m_connections, [&](const FakeConnection &c) { return c.id == id; });
        return true;
    }
    if (method == "getExternalProviders") {
        Json list = Json::array();
        for (const auto &p : m_profile.providers)
            list.push_back(providerJson(p));
        return list.dump();
    }
    if (method == "getExternalProvider") {
        const auto name = dataText(data);
        for (const auto &p : m_profile.providers)
            if (p.name == name)
                return providerJson(p).dump();
        return "";
    }
    if (method == "updateGeoData") {
        const auto params = decodeParams(data);
        const auto name = params.value("geo-name", std::string());
        std::string answer = geoDataUpdateAnswer(m_geoXUrl, name);
        if (answer.empty() && !m_homeDir.empty()) {
            // A "download": the file grows by a line each time, so its size
            // and age change as a real update's would.
            std::ofstream file(m_homeDir + "/" + name, std::ios::binary | std::ios::app);
            file << "standin geo data update\n";
            if (!file)
                answer = "cannot write " + name;
        }
        return answer;
    }
    if (method == "updateExternalProvider" || method == "sideLoadExternalProvider") {
        const auto name = data.is_string() ? dataText(data) : std::string();
        for (const auto &p : m_profile.providers)
            if (p.name == name || !data.is_string())
                return "";
        return "external provider " + name + " not found";
    }
    if (method == "startLog") {
        m_logging = true;
        m_flood.start(Clock::now());
        return true;
    }
    if (method == "stopLog") {
        // The count goes out before the reply, so whoever awaits the reply
        // has every line by then.
        if (m_logging && m_flood.enabled())
            sendEvent("log",
                      Json{{"LogLevel", "info"}, {"Payload", floodEndPayload(m_flood.sent())}});
        m_logging = false;
        return true;
    }
    if (method == "startListener") {
        // Repeating startListener leaves a running request flood undisturbed, but openConnections
        // below still adds two more connections.
        if (!m_listening)
            m_requestFlood.start(Clock::now());
        m_listening = true;
        openConnections();
        return true;
    }
    if (method == "stopListener") {
        // As with the log flood, the count goes out before the reply.
        if (m_listening && m_requestFlood.enabled())
            sendEvent("log", Json{{"LogLevel", "info"},
                                  {"Payload", requestFloodEndPayload(m_requestFlood.sent())}});
        m_listening = false;
        // With the listener off tick no longer sets the rates, so the last ones would go on being
        // reported. Totals and open connections are kept.
        m_rateUp = m_rateDown = 0;
        return true;
    }
    if (method == "getCountryCode")
        return "";
    if (method == "getMemory")
        return "25165824";
    if (method == "setState") {
        const auto state = decodeParams(data);
        m_profileName = state.value("current-profile-name", std::string());
        return true;
    }
    if (method == "getCurrentProfileName")
        return m_profileName;
    if (method == "getRunTime")
        return m_listening ? 1 : 0;
    if (method == "getProfile" || method == "getAndroidVpnOptions")
        return nullptr;
    if (method == "setFdMap" || method == "setProcessMap" || method == "startTun" ||
        method == "stopTun" || method == "updateDns")
        return true;
    // handleLine turns this into a reply carrying the text, so an unknown method does not end the
    // engine.
    throw std::runtime_error("unknown method " + method);
}

// Loads the profile, then applies the settings, then the selections. The order matters: the mode
// is stored in the profile and selections are checked against its groups, so loading later would
// discard the one and check the other against old groups.
std::string Engine::updateConfig(const Json &params) {
    const auto profileId = params.value("profile-id", std::string());
    // operator[] on a const Json needs the key to exist, hence the contains test before it.
    const bool patch = params.contains("params") && params["params"].value("is-patch", false);
    // A patch keeps the loaded profile. If that has no groups, the patch loads one like a full
    // update does, and an empty profile id gives an empty profile.
    if (!patch || m_profile.groups.empty()) {
        Profile profile;
        if (!profileId.empty()) {
            // With no home directory, the id "p1" gives "./profiles/p1.yaml".
            const auto path = (m_homeDir.empty() ? std::string(".") : m_homeDir) + "/profiles/" +
                              profileId + ".yaml";
            std::ifstream file(path, std::ios::binary);
            if (!file)
                return "open " + path + ": no such file or directory";
            std::stringstream text;
            text << file.rdbuf();
            try {
                profile = parseProfile(text.str());
            } catch (const std::exception &e) {
                return e.what();
            }
        }
        // Reached only when reading and parsing succeeded; the returns above leave the old profile
        // and its selections in place. The selections are cleared because they name groups of the
        // profile being replaced.
        m_profile = std::move(profile);
        m_selected.clear();
        for (const auto &p : m_profile.providers)
            if (p.type == "Proxy")
                sendEvent("loaded", p.name);
    }
    if (params.contains("config") && params["config"].is_object()) {
        // An update without this key keeps the addresses given earlier, just as a missing or empty
        // mode keeps the profile's own.
        if (params["config"].contains("geox-url"))
            m_geoXUrl = params["config"]["geox-url"];
        const auto mode = params["config"].value("mode", std::string());
        if (!mode.empty())
            m_profile.mode = mode;
    }
    if (params.contains("params") && params["params"].contains("selected-map") &&
        params["params"]["selected-map"].is_object()) {
        for (const auto &[group, proxy] : params["params"]["selected-map"].items()) {
            if (!proxy.is_string())
                continue;
            // The built-in GLOBAL has no entry in the profile, so g is null for it and it is let
            // through by name. Entries for unknown groups, groups that are not selectors or
            // missing members are skipped without failing the update.
            const auto *g = m_profile.group(group);
            const auto name = proxy.get<std::string>();
            if ((!g && group == "GLOBAL") ||
                (g && g->type == "Selector" &&
                 std::find(g->members.begin(), g->members.end(), name) != g->members.end()))
                m_selected[group] = name;
        }
    }
    return "";
}

std::string Engine::changeProxy(const Json &params) {
    const auto groupName = params.value("group-name", std::string());
    const auto proxyName = params.value("proxy-name", std::string());
    // The engine's own GLOBAL lists everything; a configuration's own GLOBAL
    // is a group like any other.
    if (groupName == "GLOBAL" && !m_profile.group(groupName)) {
        // The accepted names are the ones proxiesText lists as members of its own GLOBAL.
        const bool member = proxyName == "DIRECT" || proxyName == "REJECT" ||
                            m_profile.group(proxyName) || m_profile.proxy(proxyName);
        if (!member)
            return "proxy " + proxyName + " not found in " + groupName;
    } else {
        const auto *g = m_profile.group(groupName);
        if (!g)
            return "proxy group " + groupName + " not found";
        // Groups of other types work out their member in groupNow and would ignore a stored
        // selection.
        if (g->type != "Selector")
            return "proxy group " + groupName + " is not a selector";
        if (std::find(g->members.begin(), g->members.end(), proxyName) == g->members.end())
            return "proxy " + proxyName + " not found in " + groupName;
    }
    m_selected[groupName] = proxyName;
    return "";
}

// The result goes out twice, first as a delay event and then as the reply. A group is measured by
// the member it currently uses, so one set to DIRECT gives 12; an unknown name keeps -1.
Json Engine::testDelay(const Json &params) {
    const auto name = params.value("proxy-name", std::string());
    const auto url = params.value("test-url", std::string());
    int value = -1;
    if (const auto *g = m_profile.group(name))
        value = delayOf(groupNow(*g));
    else if (m_profile.proxy(name) || name == "DIRECT" || name == "REJECT")
        value = delayOf(name);
    Json delay{{"name", name}, {"url", url}, {"value", value}};
    sendEvent("delay", delay);
    return delay;
}

// Gives the member a group uses now. The empty case comes first because front() needs at least one
// member.
std::string Engine::groupNow(const GroupEntry &group) const {
    if (group.members.empty())
        return "";
    const auto selected = m_selected.find(group.name);
    if (group.type == "Selector")
        return selected != m_selected.end() ? selected->second : group.members.front();
    // The lowest delay wins, and the strict comparison keeps the earlier member on a tie. Delays
    // of -1, 120 and 90 pick the third; if each one times out, the first member stays.
    if (group.type == "URLTest") {
        std::string best = group.members.front();
        int bestDelay = -1;
        for (const auto &m : group.members) {
            const int d = delayOf(m);
            if (d >= 0 && (bestDelay < 0 || d < bestDelay)) {
                best = m;
                bestDelay = d;
            }
        }
        return best;
    }
    // Takes the first member in listed order that answers, even if a later one is faster. When
    // none does, control falls through to the first member.
    if (group.type == "Fallback") {
        for (const auto &m : group.members)
            if (delayOf(m) >= 0)
                return m;
    }
    return group.members.front();
}

std::string Engine::proxiesText() const {
    // Entries are appended in order without a look-up (each name is unique:
    // parseProfile refuses doubles), so building the reply takes one pass.
    Json all = Json::object();
    // An ordered_json object is a vector of pairs, which makes reserve and emplace_back possible;
    // operator[] would search the entries from the start for each name.
    auto &entries = all.get_ref<Json::object_t &>();
    // The extra three are DIRECT, REJECT and the added GLOBAL: 10 proxies and 4 groups reserve 17.
    entries.reserve(m_profile.proxies.size() + m_profile.groups.size() + 3);
    entries.emplace_back(
        "DIRECT",
        Json{{"name", "DIRECT"}, {"type", "Direct"}, {"udp", true}, {"history", Json::array()}});
    entries.emplace_back(
        "REJECT",
        Json{{"name", "REJECT"}, {"type", "Reject"}, {"udp", true}, {"history", Json::array()}});
    for (const auto &p : m_profile.proxies)
        entries.emplace_back(
            p.name,
            Json{{"name", p.name}, {"type", p.type}, {"udp", true}, {"history", Json::array()}});
    for (const auto &g : m_profile.groups) {
        Json entry{{"name", g.name}, {"type", g.type}, {"all", g.members}, {"now", groupNow(g)}};
        entry["hidden"] = g.hidden;
        entry["icon"] = g.icon;
        if (!g.testUrl.empty())
            entry["testUrl"] = g.testUrl;
        entries.emplace_back(g.name, std::move(entry));
    }
    // The engine adds its own GLOBAL, listing everything, only when the
    // configuration has none.
    if (m_profile.group("GLOBAL"))
        return all.dump();
    Json globalMembers = Json::array({"DIRECT", "REJECT"});
    for (const auto &g : m_profile.groups)
        globalMembers.push_back(g.name);
    for (const auto &p : m_profile.proxies)
        globalMembers.push_back(p.name);
    const auto globalSelected = m_selected.find("GLOBAL");
    entries.emplace_back("GLOBAL",
                         Json{{"name", "GLOBAL"},
                              {"type", "Selector"},
                              {"all", globalMembers},
                              {"now", globalSelected != m_selected.end() ? globalSelected->second
                                                                         : std::string("DIRECT")},
                              {"hidden", true},
                              {"icon", ""}});
    return all.dump();
}

void Engine::openConnections() {
    std::vector<std::string> chains;
    for (const auto &g : m_profile.groups)
        chains.push_back(groupNow(g));
    // Also keeps the modulo below from dividing by zero. With one group both connections use it;
    // with three, the first two are used.
    if (chains.empty())
        chains.push_back("DIRECT");
    static const char *hosts[] = {"www.example.com", "api.example.org"};
    for (int i = 0; i < 2; ++i) {
        FakeConnection c;
        c.id = "standin-conn-" + std::to_string(++m_connectionCounter);
        c.host = hosts[i];
        c.chain = chains[static_cast<size_t>(i) % chains.size()];
        c.start = isoNow();
        m_connections.push_back(c);
        // Taking the record from the end of the full list gives the event the same source port
        // that getConnections reports at this moment.
        sendEvent("request", connectionsJson()["connections"].back());
    }
}

Json Engine::connectionJson(const FakeConnection &c, int sourcePort) {
    Json metadata{{"uid", 1000},
                  {"network", "tcp"},
                  {"sourceIP", "127.0.0.1"},
                  {"sourcePort", std::to_string(sourcePort)},
                  {"destinationIP", "93.184.216.34"},
                  {"destinationPort", "443"},
                  {"host", c.host},
                  {"process", "browser"},
                  {"remoteDestination", "93.184.216.34"}};
    return Json{{"id", c.id},       {"upload", c.upload},   {"download", c.download},
                {"start", c.start}, {"metadata", metadata}, {"chains", Json::array({c.chain})}};
}

// Ports follow the position in the list, not the connection: the third has 50002, and 50001 once
// an earlier one is closed.
Json Engine::connectionsJson() const {
    Json list = Json::array();
    int port = 50000;
    for (const auto &c : m_connections)
        list.push_back(connectionJson(c, port++));
    return Json{{"downloadTotal", m_totalDown}, {"uploadTotal", m_totalUp}, {"connections", list}};
}

Json Engine::providerJson(const ProviderEntry &p) const {
    Json provider{{"name", p.name},       {"type", p.type},      {"path", p.path},
                  {"count", p.count},     {"isUpdating", false}, {"vehicle-type", p.vehicle},
                  {"update-at", isoNow()}};
    if (p.vehicle == "HTTP")
        provider["subscription-info"] =
            Json{{"Upload", 0}, {"Download", 0}, {"Total", 0}, {"Expire", 0}};
    return provider;
}

void Engine::send(const Json &object) {
    send(object.dump(), std::chrono::milliseconds(0));
}

void Engine::send(std::string line, std::chrono::milliseconds after) {
    // Padding comes before the line ending, so the blanks belong to this line and not to the start
    // of the next.
    if (m_hooks.pad)
        line = "  " + line + " \t";
    switch (m_hooks.lineEnding) {
    case LineEnding::lf:
        line += "\n";
        break;
    case LineEnding::crlf:
        line += "\r\n";
        break;
    case LineEnding::cr:
        line += "\r";
        break;
    }
    // Written directly only when nothing waits; otherwise the line could overtake one that is due
    // but not yet written.
    if (after.count() <= 0 && m_outgoing.empty()) {
        m_link.writeRaw(line);
        return;
    }
    Outgoing out{Clock::now() + after, std::move(line)};
    // Keeps the queue sorted by due time, with equal times in the order they were sent. Between
    // lines due at 100 and 300, one due at 200 goes in the middle, and another due at 100 goes
    // behind the first.
    const auto pos = std::upper_bound(m_outgoing.begin(), m_outgoing.end(), out.due,
                                      [](auto due, const Outgoing &o) { return due < o.due; });
    m_outgoing.insert(pos, std::move(out));
    flushDue();
}

// The event is dumped to text and becomes the data string of a message, so the receiver decodes
// twice. The id is null because no request belongs to it.
void Engine::sendEvent(const std::string &type, Json data) {
    const Json event{{"type", type}, {"data", std::move(data)}};
    send(Json{{"method", "message"}, {"data", event.dump()}, {"id", nullptr}});
}

void Engine::flushDue() {
    if (m_outgoing.empty())
        return;
    // The time is read once, so lines falling due during the writes wait for the next call. The
    // sorted queue lets the loop stop at the first line not yet due.
    const auto now = Clock::now();
    while (!m_outgoing.empty() && m_outgoing.front().due <= now) {
        m_link.writeRaw(m_outgoing.front().line);
        m_outgoing.pop_front();
    }
}

void Engine::sendFloodLines() {
    if (!m_logging)
        return;
    const auto due = m_flood.takeDue(Clock::now());
    // sent() already includes the batch just taken: with 12 sent and 5 due, the numbers run from 8
    // to 12. With none due, first lies beyond sent() and the loop does not run.
    const auto first = m_flood.sent() - due + 1;
    for (std::int64_t n = first; n <= m_flood.sent(); ++n)
        sendEvent("log", Json{{"LogLevel", "info"}, {"Payload", floodLinePayload(n)}});
}

void Engine::sendFloodRequests() {
    if (!m_listening)
        return;
    const auto due = m_requestFlood.takeDue(Clock::now());
    if (due == 0)
        return;
    // One start time serves the whole batch. These requests are only announced, not added to
    // m_connections, so getConnections does not list them.
    const std::string start = isoNow();
    const auto first = m_requestFlood.sent() - due + 1;
    for (std::int64_t n = first; n <= m_requestFlood.sent(); ++n) {
        const FakeConnection c = floodRequest(n, start);
        // Ports stay within 40000 to 59999 and repeat after 20000 requests: number 20001 gets
        // 40001 again.
        sendEvent("request", connectionJson(c, static_cast<int>(40000 + n % 20000)));
    }
}

void Engine::tick() {
    const auto now = Clock::now();
    // The time really passed is used, not the nominal interval, so a late tick still adds the
    // right amount. At 500 ms, up is 2048 * 500 / 1000 = 1024 and down is 5120.
    const auto elapsedMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(now - m_lastTick).count();
    m_lastTick = now;
    if (m_hooks.connections > 0)
        advanceLiveConnections(m_connections, std::chrono::milliseconds(elapsedMs));
    if (m_listening) {
        m_rateUp = 2048;
        m_rateDown = 10240;
        const auto up = m_rateUp * elapsedMs / 1000;
        const auto down = m_rateDown * elapsedMs / 1000;
        m_totalUp += up;
        m_totalDown += down;
        // The traffic is shared equally: two connections get 512 each of 1024 bytes. Integer
        // division drops the remainder, so the shares can add up to less than the totals.
        for (auto &c : m_connections) {
            c.upload += up / static_cast<std::int64_t>(std::max<size_t>(1, m_connections.size()));
            c.download +=
                down / static_cast<std::int64_t>(std::max<size_t>(1, m_connections.size()));
        }
    }
    // One sample line per tick, left out while the flood supplies numbered lines of its own. The
    // port wraps after 50999, as the counter is taken modulo 1000.
    if (m_logging && !m_flood.enabled()) {
        ++m_logCounter;
        sendEvent("log", Json{{"LogLevel", "info"},
                              {"Payload",
                               "[TCP] 127.0.0.1:" + std::to_string(50000 + m_logCounter % 1000) +
                                   " --> www.example.com:443 match Match using " +
                                   (m_profile.groups.empty() ? std::string("DIRECT")
                                                             : m_profile.groups.front().name)}});
    }
}

} // namespace standin
