#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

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
    // Where refusals are reported (standard error by default).
    std::function<void(const std::string &)> diagnostic;
};

inline constexpr const char *kTextUtf8 = "text/plain; charset=utf-8";

// The routes of the helper service, independent of the HTTP server that
// carries them: ping, start, stop and logs, matched by the first path segment.
class Hub {
public:
    Hub(HubOptions options, std::shared_ptr<EngineSlot> slot, std::shared_ptr<LogRing> ring);

    HubReply handle(const HubRequest &request);

    void setPort(int port) { options_.port = port; }

private:
    HubReply start(const HubRequest &request);
    HubReply refuseStart(const std::string &text);
    void report(const std::string &text) const;

    HubOptions options_;
    std::shared_ptr<EngineSlot> slot_;
    std::shared_ptr<LogRing> ring_;
};

// First segment of a request path: the text between the leading "/" and the
// next "/" or the end.
std::string firstPathSegment(const std::string &path);

// True for a missing header or a media type application/json with any
// parameters; false for anything else or a value that does not parse.
bool isJsonContentType(const std::optional<std::string> &contentType);

} // namespace tw::service
