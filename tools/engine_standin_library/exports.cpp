// The functions the stand-in engine library exports: the engine library's
// table, each answering like the stand-in program where the program has the
// same method, plus a few test hooks whose names start with "standin".
//
// Nothing here throws across the C boundary: failures are printed to standard
// error with the prefix "[standin library]".

#include "library_host.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#define STANDIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using standin::Json;
using standin::LibraryHost;

// What the exported functions share, guarded by the mutex because the app's threads, the quick
// start thread and the reader thread all come here. The mutex is not recursive: note(), handOut()
// and answer() lock it themselves and would deadlock if called while it is held.
struct LibraryState {
    std::mutex mutex;
    Json coreState;    // of the last quick start that succeeded
    Json configParams; // of the same
    bool listening = false;
    // Grows with each traffic read while listening, and the figures are computed from it.
    std::int64_t trafficReads = 0;
    int connectionCounter = 0;
    int socketCounter = 0;
    bool doubleAnswers = false;
    // Test overrides of the next answer of a function; none: a null pointer.
    std::map<std::string, std::optional<std::string>> nextAnswers;
    std::vector<std::string> journal;
    std::int64_t textsHandedOut = 0; // not yet given back with freeCString
};

// Made on first use and never destroyed, so detached threads can still use it while the process
// ends.
LibraryState &state() {
    static auto *s = new LibraryState;
    return *s;
}

void note(const std::string &entry) {
    std::lock_guard lock(state().mutex);
    state().journal.push_back(entry);
}

void fail(const char *function, const std::exception &e) {
    std::cerr << "[standin library] " << function << " failed: " << e.what() << '\n';
}

// Copies the text into malloc memory, because freeCString gives it back with free. The closing
// zero needs a byte of its own: a text of 5 bytes takes 6. A failed allocation gives a null
// pointer and is not counted.
char *handOut(const std::string &text) {
    auto *copy = static_cast<char *>(std::malloc(text.size() + 1));
    if (copy == nullptr)
        return nullptr;
    std::memcpy(copy, text.c_str(), text.size() + 1);
    std::lock_guard lock(state().mutex);
    ++state().textsHandedOut;
    return copy;
}

// The text a returning function hands out: the test's override when one is
// set, else what `normal` gives (none as a null pointer).
template <class Normal> char *answerWith(const char *function, Normal normal) {
    // The outer optional tells whether a test set an answer, the inner one whether that answer is
    // a text or a null pointer.
    std::optional<std::optional<std::string>> override;
    {
        // The lock ends with this block, since `normal` and handOut take the same mutex.
        std::lock_guard lock(state().mutex);
        const auto found = state().nextAnswers.find(function);
        if (found != state().nextAnswers.end()) {
            override = found->second;
            // An override serves one call. It is removed under the lock that found it, so two
            // threads cannot both use it.
            state().nextAnswers.erase(found);
        }
    }
    // With an override `normal` does not run at all, so its side effects are missing too: an
    // overridden startTUN posts no "protect" question and counts no socket.
    if (override)
        return *override ? handOut(**override) : nullptr;
    try {
        const std::optional<std::string> text = normal();
        return text ? handOut(*text) : nullptr;
    } catch (const std::exception &e) {
        fail(function, e);
        return nullptr;
    }
}

// Posts an answer to a reply port (twice, the second one different, when a
// test asks for it).
void answer(std::int64_t port, const std::string &text) {
    auto &host = LibraryHost::instance();
    host.post(port, text);
    bool again = false;
    {
        // Only the flag is read under the lock; both posts run the app's function without it.
        std::lock_guard lock(state().mutex);
        again = state().doubleAnswers;
    }
    if (again)
        host.post(port, text + " (again)");
}

// Gives the first problem found, or an empty text. vpnOptions relies on these checks: it indexes
// "vpn-props", "bypass-domain" and "config" in constant JSON values, where a missing key is not
// allowed.
std::string quickStartProblem(const Json &params, const Json &core) {
    if (!params.is_object())
        return "quick start: the parameters are not a JSON object";
    if (!params.contains("profile-id") || !params["profile-id"].is_string())
        return "quick start: the parameters have no profile id";
    if (!params.contains("config") || !params["config"].is_object())
        return "quick start: the parameters have no configuration";
    if (!params.contains("params") || !params["params"].is_object())
        return "quick start: the parameters have no options";
    if (!core.is_object())
        return "quick start: the state is not a JSON object";
    if (!core.contains("vpn-props") || !core["vpn-props"].is_object())
        return "quick start: the state has no VPN settings";
    if (!core.contains("current-profile-name") || !core["current-profile-name"].is_string())
        return "quick start: the state has no profile name";
    if (!core.contains("bypass-domain") || !core["bypass-domain"].is_array())
        return "quick start: the state has no bypass list";
    return {};
}

// Gives an empty text on success, else the reason. Each request waits for its reply before the
// next goes out, up to 10 seconds each, and a timeout leaves as an exception for the caller. It
// must not run on the reader thread, which delivers those replies.
std::string runQuickStart(const std::string &homeDir, const std::string &paramsText,
                          const std::string &stateText) {
    Json params;
    Json core;
    try {
        params = Json::parse(paramsText);
        core = Json::parse(stateText);
    } catch (const std::exception &) {
        return "quick start: the parameters are not JSON";
    }
    if (auto problem = quickStartProblem(params, core); !problem.empty())
        return problem;
    auto &host = LibraryHost::instance();
    // The replies to these two are waited for but not looked at; the answer to the configuration
    // decides.
    host.requestData("initClash", homeDir);
    host.requestData("setState", stateText);
    const Json updated = host.requestData("updateConfig", paramsText);
    if (!updated.is_string())
        return "quick start: the engine gave no answer to the configuration";
    // An empty text means the engine took the configuration; any other is its refusal and is
    // passed on as it is.
    if (!updated.get<std::string>().empty())
        return updated.get<std::string>();
    // Reached only after success, so a failed start keeps the values of the one before. Both are
    // stored under one lock, so vpnOptions cannot pair the state of one start with the parameters
    // of another.
    std::lock_guard lock(state().mutex);
    state().coreState = core;
    state().configParams = params;
    return {};
}

// Builds the options from the last quick start that succeeded; null when there was none, which the
// app receives as a null pointer.
Json vpnOptions() {
    std::lock_guard lock(state().mutex);
    const Json &core = state().coreState;
    const Json &params = state().configParams;
    if (!core.is_object())
        return Json();
    const Json props = core["vpn-props"];
    const Json config = params["config"];
    // value() gives its second argument when the key is missing, so a configuration without
    // "mixed-port" yields 7890. A value of the wrong kind makes it throw, and answerWith turns
    // that into a null pointer.
    const bool ipv6 = props.value("ipv6", false);
    return Json{
        {"enable", props.value("enable", true)},
        {"port", config.value("mixed-port", 7890)},
        {"accessControl", props.contains("accessControl") ? props["accessControl"] : Json()},
        {"allowBypass", props.value("allowBypass", true)},
        {"systemProxy", props.value("systemProxy", true)},
        {"bypassDomain", core["bypass-domain"]},
        {"ipv4Address", "172.19.0.1/30"},
        {"ipv6Address", ipv6 ? "fdfe:dcba:9876::1/126" : ""},
        {"routeAddress", Json::array()},
        {"dnsServerAddress", "172.19.0.2"}};
}

// The engine asks the app which process owns each of its connections.
void askForOwners() {
    // Read once, so both questions go to the same port. When it is 0 the posts are dropped, yet
    // the connection numbers still move on.
    const auto port = LibraryHost::instance().invokePort();
    for (int i = 0; i < 2; ++i) {
        int number = 0;
        {
            std::lock_guard lock(state().mutex);
            // After a reset the first call takes 1 and 2, giving the ids standin-process-1 and
            // standin-process-2 with source ports 50001 and 50002; the next call goes on with 3
            // and 4.
            number = ++state().connectionCounter;
        }
        const Json metadata{{"uid", 1000},
                            {"network", "tcp"},
                            {"sourceIP", "127.0.0.1"},
                            {"sourcePort", std::to_string(50000 + number)},
                            {"destinationIP", "93.184.216.34"},
                            {"destinationPort", "443"},
                            {"host", "www.example.com"},
                            {"process", ""},
                            {"remoteDestination", "93.184.216.34"}};
        const Json call{
            {"type", "process"},
            {"data",
             {{"id", "standin-process-" + std::to_string(number)}, {"metadata", metadata}}}};
        LibraryHost::instance().post(port, call.dump());
    }
}

} // namespace

STANDIN_EXPORT void freeCString(char *text) {
    // handOut counts no null pointer, so taking one off here would make the tally too low.
    if (text == nullptr)
        return;
    std::free(text);
    std::lock_guard lock(state().mutex);
    --state().textsHandedOut;
}

// The host keeps a copy of the table, but the context and the function it points to must stay
// usable as long as posts go out. A refused table leaves the former one in place; without any,
// posts answer false.
STANDIN_EXPORT void initNativeApiBridge(void *api) {
    try {
        if (api == nullptr)
            throw std::runtime_error("no port table");
        const auto *table = static_cast<const TwNativeApi *>(api);
        // Checked before the table is copied, since its layout can be relied on only when both
        // sides have the same version.
        if (table->version != TW_NATIVE_API_VERSION)
            throw std::runtime_error("port table of another version");
        LibraryHost::instance().setApi(*table);
    } catch (const std::exception &e) {
        fail("initNativeApiBridge", e);
    }
}

// Returns at once; the result is posted to the port from a thread of its own, an empty text for
// success and the reason otherwise.
STANDIN_EXPORT void quickStart(const char *homeDir, const char *params, const char *coreState,
                               std::int64_t port) {
    // The app's texts live only for the call: copied before the thread starts.
    std::string home = homeDir ? homeDir : "";
    std::string paramsText = params ? params : "";
    std::string stateText = coreState ? coreState : "";
    // std::thread throws when no thread can be started. The port then gets its answer from the
    // caller's thread, so the app is not left waiting.
    try {
        std::thread([home, paramsText, stateText, port] {
            std::string result;
            // An exception leaving the thread's function would end the whole process, so a timeout
            // in requestData becomes the answer's text.
            try {
                result = runQuickStart(home, paramsText, stateText);
            } catch (const std::exception &e) {
                result = std::string("quick start: ") + e.what();
            }
            answer(port, result);
        }).detach();
    } catch (const std::exception &e) {
        fail("quickStart", e);
        answer(port, std::string("quick start: ") + e.what());
    }
}

STANDIN_EXPORT void attachMessagePort(std::int64_t port) {
    note("attachMessagePort");
    LibraryHost::instance().setMessagePort(port);
}

STANDIN_EXPORT void attachInvokePort(std::int64_t port) {
    note("attachInvokePort");
    LibraryHost::instance().setInvokePort(port);
}

// Returns without waiting for the engine; the answer is posted later from the reader thread. A
// null action is read as an empty text, which is not JSON, so the port gets the parse error.
STANDIN_EXPORT void invokeAction(const char *action, std::int64_t port) {
    try {
        Json request = Json::parse(action ? action : "");
        if (!request.is_object())
            throw std::runtime_error("the action is not an object");
        // Kept aside because the host replaces the id with one of its own. The callback puts this
        // one back, so two actions with equal ids still get their own answers.
        const Json id = request.contains("id") ? request["id"] : Json();
        const Json method = request.contains("method") ? request["method"] : Json();
        if (method == "shutdown") {
            // The program exits here; a library must never end its host.
            answer(port, Json{{"method", "shutdown"}, {"data", true}, {"id", id}}.dump());
            return;
        }
        LibraryHost::instance().request(std::move(request), [port, id](const Json &reply) {
            Json out = reply;
            out["id"] = id;
            answer(port, out.dump());
        });
    } catch (const std::exception &e) {
        fail("invokeAction", e);
        answer(port, std::string("invokeAction: ") + e.what());
    }
}

STANDIN_EXPORT void startListener() {
    {
        std::lock_guard lock(state().mutex);
        // Set before the engine has answered, and kept even if the request fails; only
        // standinReset clears it.
        state().listening = true;
    }
    try {
        // The owner questions go out from the reader thread, once the engine listens.
        LibraryHost::instance().request(Json{{"method", "startListener"}, {"data", nullptr}},
                                        [](const Json &) { askForOwners(); });
    } catch (const std::exception &e) {
        fail("startListener", e);
    }
}

STANDIN_EXPORT char *getAndroidVpnOptions() {
    return answerWith("getAndroidVpnOptions", []() -> std::optional<std::string> {
        const Json options = vpnOptions();
        if (options.is_null())
            return std::nullopt;
        return options.dump();
    });
}

STANDIN_EXPORT void setProcessMap(const char *item) {
    note(std::string("setProcessMap:") + (item ? item : ""));
}

STANDIN_EXPORT void setFdMap(const char *id) {
    note(std::string("setFdMap:") + (id ? id : ""));
}

STANDIN_EXPORT void updateDns(const char *servers) {
    note(std::string("updateDns:") + (servers ? servers : ""));
}

// Gives the current time in milliseconds as a text, or a null pointer when the descriptor is not
// above zero; in that case no socket is counted and no question is posted.
STANDIN_EXPORT char *startTUN(std::int32_t fd) {
    return answerWith("startTUN", [fd]() -> std::optional<std::string> {
        if (fd <= 0)
            return std::nullopt;
        int number = 0;
        {
            std::lock_guard lock(state().mutex);
            number = ++state().socketCounter;
        }
        // The engine asks the app to protect its first outgoing socket.
        const Json call{
            {"type", "protect"},
            {"data",
             {{"id", "standin-socket-" + std::to_string(number)}, {"value", 100 + number}}}};
        // The question may reach the app before or after startTUN returns. The first one has the
        // id standin-socket-1 and the value 101.
        std::thread([text = call.dump()] {
            auto &host = LibraryHost::instance();
            host.post(host.invokePort(), text);
        }).detach();
        const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
        return std::to_string(now);
    });
}

// Waits on the caller's thread for the engine's reply. The exception is caught here and not left
// to answerWith, so a failure gives an empty text where answerWith would give a null pointer.
STANDIN_EXPORT char *getCurrentProfileName() {
    return answerWith("getCurrentProfileName", []() -> std::optional<std::string> {
        try {
            const Json name = LibraryHost::instance().requestData("getCurrentProfileName", nullptr);
            return name.is_string() ? name.get<std::string>() : std::string();
        } catch (const std::exception &e) {
            fail("getCurrentProfileName", e);
            return std::string();
        }
    });
}

// The first read gives 1024 up and 4096 down, the third 3072 and 12288. Before startListener the
// text is empty and the count stands still. The lock ends with the lambda, before handOut needs
// it.
STANDIN_EXPORT char *getTraffic() {
    return answerWith("getTraffic", []() -> std::optional<std::string> {
        std::lock_guard lock(state().mutex);
        if (!state().listening)
            return std::string();
        const auto reads = ++state().trafficReads;
        return Json{{"up", 1024 * reads}, {"down", 4096 * reads}}.dump();
    });
}

// ---- Test hooks ------------------------------------------------------------

// Posts "<prefix><thread>:<n>" for n = 0..count-1 from each of `threads` new
// threads, all at once; gives how many posts the app took.
STANDIN_EXPORT std::int32_t standinPostBurst(std::int64_t port, const char *prefix,
                                             std::int32_t count, std::int32_t threads) {
    const std::string start = prefix ? prefix : "";
    std::atomic<std::int32_t> taken{0};
    // The workers use the locals by reference, which holds because all are joined before the
    // return; `t` is copied since the loop changes it. Posts of one worker keep their order, those
    // of different workers mix. With 2 threads and a count of 3 the result is at most 6.
    std::vector<std::thread> workers;
    for (std::int32_t t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            for (std::int32_t n = 0; n < count; ++n)
                if (LibraryHost::instance().post(port, start + std::to_string(t) + ":" +
                                                           std::to_string(n)))
                    ++taken;
        });
    for (auto &worker : workers)
        worker.join();
    return taken;
}

// The next call of `function` returns `text` as is (a null pointer for null).
STANDIN_EXPORT void standinSetNextAnswer(const char *function, const char *text) {
    // Setting an answer again before the call replaces the first. Only functions that go through
    // answerWith look here; an entry under another name stays until the reset.
    std::lock_guard lock(state().mutex);
    state().nextAnswers[function ? function : ""] =
        text ? std::optional<std::string>(text) : std::nullopt;
}

// Reply ports get every answer twice (the second with " (again)").
STANDIN_EXPORT void standinSetDoubleAnswers(std::int32_t on) {
    std::lock_guard lock(state().mutex);
    state().doubleAnswers = on != 0;
}

// {"calls": [...], "textsHandedOut": n}: the app's calls without an answer,
// in order, and the texts not yet given back (this one included).
STANDIN_EXPORT char *standinJournal() {
    Json journal;
    {
        std::lock_guard lock(state().mutex);
        // The 1 stands for the text being made, which handOut counts only afterwards, once this
        // lock is released.
        journal = Json{{"calls", state().journal}, {"textsHandedOut", state().textsHandedOut + 1}};
    }
    return handOut(journal.dump());
}

// Forgets the journal, the overrides, the counters, the quick start and the ports.
STANDIN_EXPORT void standinReset() {
    {
        // The tally of texts handed out is kept on purpose: texts the app still holds come back
        // through freeCString later and would take a zeroed count below zero. The engine and the
        // port table are not touched either.
        std::lock_guard lock(state().mutex);
        auto &s = state();
        s.coreState = Json();
        s.configParams = Json();
        s.listening = false;
        s.trafficReads = 0;
        s.connectionCounter = 0;
        s.socketCounter = 0;
        s.doubleAnswers = false;
        s.nextAnswers.clear();
        s.journal.clear();
    }
    // post() refuses port 0, so events and questions are dropped until the app attaches its ports
    // again.
    LibraryHost::instance().setMessagePort(0);
    LibraryHost::instance().setInvokePort(0);
}
