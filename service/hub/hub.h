#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hub/caller_check.h"

namespace tw::service {

class EngineSlot;
class LogRing;

struct HubRequest {
    std::string path; // without the query
    std::optional<std::string> contentType;
    std::optional<std::string> origin;
    std::optional<std::string> host;
    std::string body;
    PeerAddress peer;
};

struct HubReply {
    int status = 200;
    std::optional<std::string> contentType; // none: no Content-Type header
    std::string body;
};

struct HubOptions {
    std::string serviceDir; // the folder that holds the engine and the app
    int port = 0;           // the port the server listens on (for the Host check)
    CallerCheck callerCheck;
    // The same for several connections at once (each through callerCheck
    // when empty).
    CallersCheck callersCheck;
    // Where refusals are reported (standard error by default).
    std::function<void(const std::string &)> diagnostic;
};

inline constexpr const char *kTextUtf8 = "text/plain; charset=utf-8";

// The routes of the helper service, independent of the HTTP server that
// carries them: ping, start, stop and logs, matched by the first path segment.
// A request passes four steps; the server runs the first three before it
// reads any body.
class Hub {
public:
    Hub(HubOptions options, std::shared_ptr<EngineSlot> slot, std::shared_ptr<LogRing> ring);

    // All four steps in turn, for a request whose body is already read.
    HubReply handle(const HubRequest &request);

    // 1. From the head alone, at once: the reply to a refused request (a web
    //    page, another host), to ping and to an unknown route; none when the
    //    route goes on to the caller check.
    std::optional<HubReply> screen(const HubRequest &head) const;
    // 2. Whether the caller may use the route (403 when not). Reads the
    //    system's process table, which may take milliseconds.
    std::optional<HubReply> checkCaller(const HubRequest &head) const;
    // Whether the caller check admits each connection's caller, reporting
    // nothing: the server asks it of the connections it must make room among.
    std::vector<bool> admitsCallers(const std::vector<PeerAddress> &peers) const;
    // 3. start: whether its body is declared as JSON (415 when not).
    std::optional<HubReply> checkBodyType(const HubRequest &head) const;
    // 4. The route's work, with the body.
    HubReply act(const HubRequest &request);

    void setPort(int port) { m_options.port = port; }

private:
    HubReply start(const HubRequest &request);
    HubReply refuseStart(const std::string &text);
    void report(const std::string &text) const;
    static std::string route(const HubRequest &request);

    HubOptions m_options;
    std::shared_ptr<EngineSlot> m_slot;
    std::shared_ptr<LogRing> m_ring;
};

// First segment of a request path: the text between the leading "/" and the
// next "/" or the end.
std::string firstPathSegment(const std::string &path);

// True for a missing header or a media type application/json with any
// parameters; false for anything else or a value that does not parse.
bool isJsonContentType(const std::optional<std::string> &contentType);

} // namespace tw::service
