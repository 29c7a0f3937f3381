/*
 * Answers the service's routes by passing a request through a chain of steps, where a step that
 * returns a reply ends the chain and an empty optional lets the request go on. The route name is
 * taken from the path again in the steps that need it, so nothing is remembered between them. The
 * engine itself is driven through the shared slot, and its output is read from the shared ring.
 * Refused starts are written to that same ring, so the logs route shows them too.
 */
#include "hub/hub.h"

#include "hub/engine_request.h"
#include "hub/engine_slot.h"
#include "hub/http_text.h"
#include "hub/log_ring.h"
#include "hub/service_constants.h"
#include "hub/start_params.h"

#include <cstdio>

namespace tw::service {
namespace {

HubReply text(int status, std::string body, const char *type = kTextUtf8) {
    return HubReply{status, std::string(type), std::move(body)};
}

// One "; name=value" parameter; the value is a token or a quoted string.
bool isParameter(std::string_view p) {
    // The name must be a token right up to the equals sign: "charset=utf-8" passes with eq at 7,
    // while "charset =utf-8" fails because a blank is no token character.
    std::string param(trimBlanks(p));
    size_t eq = param.find('=');
    if (eq == std::string::npos || !isToken(param.substr(0, eq)))
        return false;
    std::string_view value = std::string_view(param).substr(eq + 1);
    if (isToken(value))
        return true;
    if (value.size() < 2 || value.front() != '"' || value.back() != '"')
        return false;
    // Walks the characters between the outer quotes. A backslash takes the next character with it,
    // so an escaped quote passes, while a bare quote would end the string early and is refused.
    for (size_t i = 1; i + 1 < value.size(); ++i) {
        if (value[i] == '\\')
            ++i;
        else if (value[i] == '"')
            return false;
    }
    return true;
}

} // namespace

std::string firstPathSegment(const std::string &path) {
    if (path.empty() || path.front() != '/')
        return {};
    // For "/logs/x" the second slash is at 5, so four characters from index 1 give "logs"; without
    // a second slash the whole rest is the segment.
    size_t end = path.find('/', 1);
    return path.substr(1, end == std::string::npos ? std::string::npos : end - 1);
}

bool isJsonContentType(const std::optional<std::string> &contentType) {
    if (!contentType)
        return true;
    std::string_view value = *contentType;
    size_t semi = value.find(';');
    // Without a semicolon semi is npos and the whole value is taken. In "application/json;
    // charset=utf-8" semi is 16 and the slash is at 11.
    std::string essence(trimBlanks(value.substr(0, semi)));
    size_t slash = essence.find('/');
    if (slash == std::string::npos)
        return false;
    std::string_view type = std::string_view(essence).substr(0, slash);
    std::string_view subtype = std::string_view(essence).substr(slash + 1);
    if (!isToken(type) || !isToken(subtype))
        return false;
    if (!equalsIgnoreCase(type, "application") || !equalsIgnoreCase(subtype, "json"))
        return false;
    // Each round checks the piece between one semicolon and the next; the last piece runs to the
    // end of the value and sets semi to npos, which ends the loop.
    while (semi != std::string_view::npos) {
        size_t next = value.find(';', semi + 1);
        std::string_view param = value.substr(
            semi + 1, next == std::string_view::npos ? std::string_view::npos : next - semi - 1);
        // An empty piece is let through, so "application/json;" still counts as JSON.
        if (!trimBlanks(param).empty() && !isParameter(param))
            return false;
        semi = next;
    }
    return true;
}

Hub::Hub(HubOptions options, std::shared_ptr<EngineSlot> slot, std::shared_ptr<LogRing> ring)
    : m_options(std::move(options))
    , m_slot(std::move(slot))
    , m_ring(std::move(ring)) {}

void Hub::report(const std::string &message) const {
    if (m_options.diagnostic) {
        m_options.diagnostic(message);
    } else {
        std::fprintf(stderr, "%s\n", message.c_str());
        std::fflush(stderr);
    }
}

std::string Hub::route(const HubRequest &request) {
    return firstPathSegment(request.path);
}

// The order matters: ping and unknown routes are answered by screen() before the costlier caller
// check, and act() runs only when no step has replied.
HubReply Hub::handle(const HubRequest &request) {
    if (auto reply = screen(request))
        return *reply;
    if (auto reply = checkCaller(request))
        return *reply;
    if (auto reply = checkBodyType(request))
        return *reply;
    return act(request);
}

std::optional<HubReply> Hub::screen(const HubRequest &request) const {
    // A web page in a browser on this computer can reach the loopback port;
    // browsers always name the page's origin, and a page that re-points its own
    // host name at 127.0.0.1 still sends its own name as Host.
    if (request.origin) {
        report("refused a request that carries an Origin header");
        return text(403, "Forbidden: requests from web pages are not accepted");
    }
    // Built anew for each request, so a port changed by setPort() counts from the next one. The
    // comparison is exact: a Host value without the port is refused.
    const std::string expectedHost =
        std::string(kListenAddress) + ":" + std::to_string(m_options.port);
    if (!request.host || *request.host != expectedHost) {
        report("refused a request for another host: " + request.host.value_or("(none)"));
        return text(403, "Forbidden: the Host header must be " + expectedHost);
    }
    const std::string name = route(request);
    if (name == "ping")
        return text(200, kPingVersionTag);
    // The names match by exact case, and act() relies on this list having turned away all others.
    if (name != "start" && name != "stop" && name != "logs")
        return HubReply{404, std::nullopt, {}};
    return std::nullopt;
}

// With no callerCheck set nobody is admitted: an empty function counts as a refusal.
std::optional<HubReply> Hub::checkCaller(const HubRequest &request) const {
    // The engine runs with the service's rights: only this installation's app
    // may start, stop or read it.
    if (m_options.callerCheck && m_options.callerCheck(request.peer))
        return std::nullopt;
    report("refused /" + route(request) + " from a caller that is not this installation's app (" +
           request.peer.remoteAddress + ":" + std::to_string(request.peer.remotePort) + ")");
    return text(403, "Forbidden: only this installation's app may use this service");
}

// The answers stand in the order of the peers, one for each. The fallback refuses everyone when
// callerCheck is empty, as checkCaller() does.
std::vector<bool> Hub::admitsCallers(const std::vector<PeerAddress> &peers) const {
    if (m_options.callersCheck)
        return m_options.callersCheck(peers);
    std::vector<bool> admitted;
    admitted.reserve(peers.size());
    for (const PeerAddress &peer : peers)
        admitted.push_back(m_options.callerCheck && m_options.callerCheck(peer));
    return admitted;
}

std::optional<HubReply> Hub::checkBodyType(const HubRequest &request) const {
    if (route(request) == "start" && !isJsonContentType(request.contentType))
        return text(415, "The request's content-type is not supported");
    return std::nullopt;
}

// Whatever is neither start nor stop gets the logs, so this must run only after screen() and
// checkCaller() have let the request pass.
HubReply Hub::act(const HubRequest &request) {
    const std::string name = route(request);
    if (name == "start")
        return start(request);
    if (name == "stop") {
        m_slot->stopEngine();
        return text(200, "");
    }
    return text(200, m_ring->collect(), "text/plain");
}

// A refused start is still answered with 200; the client learns of it from the body text alone.
HubReply Hub::refuseStart(const std::string &message) {
    m_ring->appendLine(message);
    report(message);
    return text(200, message);
}

HubReply Hub::start(const HubRequest &request) {
    StartParamsRead read = readStartParams(request.body);
    if (!read.params)
        return text(400, "Request body deserialize error: " + read.error);

    // The slot is handed the form that canonicalEnginePath() returns, not the text the client
    // sent.
    std::optional<std::string> program =
        canonicalEnginePath(read.params->path, m_options.serviceDir);
    if (!program) {
        return refuseStart(std::string("Refused to start the engine: the path is not this "
                                       "installation's ") +
                           kEngineFileName);
    }
    // Checked after the path, so a request with both wrong is answered with the path message.
    if (!isPortArgument(read.params->arg)) {
        return refuseStart("Refused to start the engine: the argument is not a port number "
                           "from 1 to 65535");
    }
    return text(200, m_slot->restartEngine(*program, read.params->arg));
}

} // namespace tw::service
