#pragma once

// The inside of the stand-in engine library: the stand-in engine runs on a
// thread of its own and talks JSON lines over a socket pair, exactly as the
// stand-in program does over loopback; a reader thread routes its replies to
// the waiting requests and its events to the app's message port. Everything
// the app gets goes out through the port table it handed over.

#include "inproc/native_api.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace standin {

using Json = nlohmann::ordered_json;

class LibraryHost {
public:
    // Starts the engine and the reader on first use; never destroyed, since
    // its threads run until the process ends.
    static LibraryHost &instance();

    void setApi(const TwNativeApi &api);
    // Posts to an app port from any thread; false when the app dropped it.
    bool post(std::int64_t port, const std::string &text) const;

    void setMessagePort(std::int64_t port) { m_messagePort = port; }
    std::int64_t invokePort() const { return m_invokePort; }
    void setInvokePort(std::int64_t port) { m_invokePort = port; }

    // Sends one request; `onReply` runs on the reader thread with the reply
    // (never, when the engine is gone).
    void request(Json action, std::function<void(const Json &reply)> onReply);
    // Sends a request and waits for its reply's data; throws when the engine
    // gives none in time.
    Json requestData(const std::string &method, const Json &data);

private:
    LibraryHost();
    void readReplies();
    void handleLine(const std::string &line);

    int m_appFd = -1;
    std::mutex m_writeMutex;
    mutable std::mutex m_mutex;
    std::optional<TwNativeApi> m_api;
    std::map<std::string, std::function<void(const Json &)>> m_waiting;
    std::uint64_t m_nextId = 0;
    std::atomic<std::int64_t> m_messagePort{0};
    std::atomic<std::int64_t> m_invokePort{0};
};

} // namespace standin
