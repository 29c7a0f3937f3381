#include "hub/socket_io.h"

#include "hub/http_server.h"

#include "hub/http_head.h"
#include "hub/http_text.h"
#include "hub/hub.h"
#include "hub/input_buffer.h"
#include "hub/service_constants.h"
#include "hub/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace tw::service {
namespace {

using Clock = std::chrono::steady_clock;

const char *reasonPhrase(int status) {
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 408:
        return "Request Timeout";
    case 411:
        return "Length Required";
    case 413:
        return "Content Too Large";
    case 415:
        return "Unsupported Media Type";
    case 417:
        return "Expectation Failed";
    case 431:
        return "Request Header Fields Too Large";
    case 505:
        return "HTTP Version Not Supported";
    default:
        return "Error";
    }
}

std::string replyBytes(const HubReply &reply, bool withBody, bool close) {
    std::string out =
        "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonPhrase(reply.status) + "\r\n";
    if (reply.contentType)
        out += "Content-Type: " + *reply.contentType + "\r\n";
    out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    if (close)
        out += "Connection: close\r\n";
    out += "\r\n";
    if (withBody)
        out += reply.body;
    return out;
}

HubReply plainText(int status, std::string body) {
    return HubReply{status, std::string(kTextUtf8), std::move(body)};
}

// Whether a comma-separated field lists `token` (case ignored).
bool listsToken(const std::optional<std::string> &field, std::string_view token) {
    if (!field)
        return false;
    std::string_view rest = *field;
    while (!rest.empty()) {
        const auto comma = rest.find(',');
        if (equalsIgnoreCase(trimBlanks(rest.substr(0, comma)), token))
            return true;
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    return false;
}

// The body length a head announces: none when it announces none (no body);
// -1 when the field is not one decimal number.
std::optional<long long> announcedLength(const HttpHead &head) {
    std::optional<long long> length;
    for (const auto &[name, value] : head.fields) {
        if (name != "content-length")
            continue;
        if (value.empty() || value.size() > 15 ||
            value.find_first_not_of("0123456789") != std::string::npos)
            return -1;
        const long long n = std::stoll(value);
        if (length && *length != n)
            return -1;
        length = n;
    }
    return length;
}

enum class Phase { idle, head, checking, body, working, writing };

// Who holds the client's end, as the caller check answers: the app, another
// program, or not known yet (the check has not run on the connection).
enum class Caller { unknown, app, other };

struct Connection {
    net::Socket socket = net::kNoSocket;
    PeerAddress peer;
    Caller caller = Caller::unknown;
    // A whole request head has come on it: a connection of another program
    // that has had a request taken makes room before one still waiting for
    // its first.
    bool served = false;
    // Set when it is closed: work queued for it is then skipped.
    std::shared_ptr<std::atomic<bool>> ended = std::make_shared<std::atomic<bool>>(false);
    // It sent a request before the one in front was answered (pipelining).
    // The app never does; a client that never reads its replies does so from
    // its first requests, long before its replies fill the socket buffers
    // (which the system grows to megabytes) and it is seen as stalled.
    bool sentAhead = false;
    Phase phase = Phase::idle;
    Clock::time_point deadline = Clock::time_point::max();
    InputBuffer in;
    std::string out;
    std::size_t outSent = 0;
    HubRequest request;
    std::size_t bodyLength = 0;
    bool headOnly = false; // HEAD: the reply carries no body
    bool keepAlive = true;
    bool closeAfterReply = false;
    bool expectContinue = false;
    bool peerDone = false; // the client sends nothing more
    // A reply was just completed: the next request, if it already came, is
    // taken in the next round, so one client's queue of requests is served
    // one a round beside everyone else's.
    bool ready = false;
    // Since when its reply waits for the client to read what was sent
    // (max: it does not wait).
    Clock::time_point sendBlockedSince = Clock::time_point::max();

    bool reading() const {
        return phase == Phase::idle || phase == Phase::head || phase == Phase::body;
    }
    // The client does not take its reply and has already sent further
    // requests behind it. A client that reads its replies sends its next
    // request only once it has one; while it is still taking a long reply
    // (the log ring) nothing waits behind it.
    bool stalled() const {
        return phase == Phase::writing && sendBlockedSince != Clock::time_point::max() &&
               (!in.empty() || net::hasInputWaiting(socket));
    }
};

// Work for the worker threads and its outcome.
enum class Step { callerChecked, acted, identified };
struct Outcome {
    std::uint64_t connection;
    Step step;
    std::optional<HubReply> reply;
    // identified: each connection looked up, and whether the check admits it.
    std::vector<std::pair<std::uint64_t, bool>> callers;
};

} // namespace

struct HttpServer::Impl {
    net::SocketLayer socketLayer;
    std::shared_ptr<Hub> hub;
    HttpServerLimits limits;
    std::function<void(const std::string &)> diagnostic;
    net::Socket listener = net::kNoSocket;
    int port = 0;
    net::Waker waker;
    std::atomic<bool> running{false};
    std::atomic<bool> stopping{false};
    WorkerPool workers;
    std::mutex outcomesMutex;
    std::vector<Outcome> outcomes;
    // Ordered by id, so by age.
    std::map<std::uint64_t, Connection> connections;
    std::uint64_t nextId = 1;
    // A look-up of callers is under way.
    bool identifying = false;
    // Connections closed to keep other programs within their share, not yet
    // reported: one line a second at most, however fast they connect again.
    int turnedAway = 0;
    int turnedAwaySendingAhead = 0;
    std::optional<Clock::time_point> turnedAwayReported;

    void report(const std::string &text) const {
        if (diagnostic) {
            diagnostic(text);
        } else {
            std::fprintf(stderr, "%s\n", text.c_str());
            std::fflush(stderr);
        }
    }

    bool full() const { return int(connections.size()) >= limits.connections; }
    void loop();
    void acceptWaiting();
    void admit(net::Accepted accepted);
    void identifyCallers();
    void keepOthersWithinTheirShare();
    void reportTurnedAway(Clock::time_point now);
    void close(std::uint64_t id);
    void readFrom(std::uint64_t id);
    void writeTo(std::uint64_t id);
    void progress(std::uint64_t id);
    void startRequest(std::uint64_t id, Connection &c);
    void afterCallerCheck(std::uint64_t id, const std::optional<HubReply> &refusal);
    void expire(Clock::time_point now);
    void reply(Connection &c, const HubReply &reply, bool close);
    void refuse(Connection &c, int status, const std::string &text);
    void post(std::uint64_t id, Step step, HubRequest request);
    void takeOutcomes();
};

HttpServer::HttpServer(std::shared_ptr<Hub> hub, HttpServerLimits limits,
                       std::function<void(const std::string &)> diagnostic)
    : m_impl(std::make_unique<Impl>()) {
    m_impl->hub = std::move(hub);
    m_impl->limits = limits;
    m_impl->diagnostic = std::move(diagnostic);
}

HttpServer::~HttpServer() {
    stop();
    net::closeSocket(m_impl->listener);
}

platform::Result<> HttpServer::bind(int port) {
    platform::Result<net::Socket> listening = net::listenOnLoopback(port);
    if (!listening)
        return platform::Failure{listening.error()};
    m_impl->listener = *listening;
    m_impl->port = port != 0 ? port : net::localPort(m_impl->listener);
    return {};
}

int HttpServer::port() const {
    return m_impl->port;
}

void HttpServer::serve() {
    if (m_impl->listener == net::kNoSocket)
        return;
    m_impl->stopping = false;
    m_impl->identifying = false;
    m_impl->workers.start(m_impl->limits.workers);
    m_impl->running = true;
    m_impl->loop();
    m_impl->workers.stop();
    for (auto &[id, c] : m_impl->connections)
        net::closeSocket(c.socket);
    m_impl->connections.clear();
    m_impl->outcomes.clear();
    m_impl->running = false;
}

bool HttpServer::running() const {
    return m_impl->running;
}

void HttpServer::stop() {
    m_impl->stopping = true;
    m_impl->waker.wake();
}

void HttpServer::Impl::loop() {
    std::vector<net::PollEntry> entries;
    std::vector<std::uint64_t> ids;
    while (!stopping) {
        entries.clear();
        ids.clear();
        keepOthersWithinTheirShare();
        reportTurnedAway(Clock::now());
        // With every place taken, new connections wait in the system's queue
        // until one ends.
        entries.push_back({full() ? net::kNoSocket : listener, POLLIN, 0});
        entries.push_back({waker.socket(), POLLIN, 0});
        Clock::time_point next = Clock::time_point::max();
        bool anyReady = false;
        for (auto &[id, c] : connections) {
            short events = 0;
            if (c.reading() && !c.peerDone)
                events |= POLLIN;
            if (c.outSent < c.out.size())
                events |= POLLOUT;
            // A socket with nothing to wait for stays out of the poll: a
            // hung-up one would otherwise report its hang-up again and again.
            entries.push_back({events != 0 ? c.socket : net::kNoSocket, events, 0});
            ids.push_back(id);
            next = std::min(next, c.deadline);
            anyReady = anyReady || c.ready;
        }
        // The waker makes waiting cheap; the cap only bounds a missed wake.
        int timeout = anyReady ? 0 : 250;
        if (next != Clock::time_point::max()) {
            const auto wait =
                std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count();
            timeout = int(std::clamp<long long>(wait, 0, timeout));
        }
        if (net::pollSockets(entries, timeout) < 0)
            continue;
        if (stopping)
            break;
        if (entries[1].revents != 0)
            waker.drain();
        takeOutcomes();
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const short revents = entries[i + 2].revents;
            if (revents == 0 || !connections.count(ids[i]))
                continue;
            if (revents & POLLOUT)
                writeTo(ids[i]);
            if (connections.count(ids[i]) && (revents & (POLLIN | POLLHUP | POLLERR)))
                readFrom(ids[i]);
        }
        for (const std::uint64_t id : ids) {
            const auto it = connections.find(id);
            if (it != connections.end() && it->second.ready) {
                it->second.ready = false;
                progress(id);
            }
        }
        if (entries[0].revents & POLLIN)
            acceptWaiting();
        expire(Clock::now());
    }
}

void HttpServer::Impl::acceptWaiting() {
    while (!full()) {
        net::Accepted accepted = net::acceptNext(listener);
        if (accepted.socket == net::kNoSocket)
            return;
        admit(std::move(accepted));
    }
}

void HttpServer::Impl::admit(net::Accepted accepted) {
    Connection c;
    c.socket = accepted.socket;
    c.peer = PeerAddress{accepted.remoteAddress, accepted.remotePort, accepted.localAddress,
                         accepted.localPort};
    c.deadline = Clock::now() + limits.idleTimeout;
    connections.emplace(nextId++, std::move(c));
}

void HttpServer::Impl::identifyCallers() {
    // One look-up at a time, for every connection not yet known: it reads the
    // system's tables once for all of them, so connections that come faster
    // than one look-up takes are looked up together.
    if (identifying)
        return;
    std::vector<std::uint64_t> ids;
    std::vector<PeerAddress> peers;
    for (auto &[id, c] : connections) {
        if (c.caller != Caller::unknown)
            continue;
        ids.push_back(id);
        peers.push_back(c.peer);
    }
    if (ids.empty())
        return;
    identifying = true;
    workers.post(
        [this, ids = std::move(ids), peers = std::move(peers)] {
            const std::vector<bool> admitted = hub->admitsCallers(peers);
            Outcome outcome{0, Step::identified, std::nullopt, {}};
            for (std::size_t i = 0; i < ids.size(); ++i)
                outcome.callers.emplace_back(ids[i], i < admitted.size() && admitted[i]);
            {
                std::lock_guard lock(outcomesMutex);
                outcomes.push_back(std::move(outcome));
            }
            waker.wake();
        },
        Lane::after);
}

void HttpServer::Impl::keepOthersWithinTheirShare() {
    // Every local program reaches the service from the loopback address, the
    // app included, so neither the address nor the order of activity tells
    // the app apart; the caller check does. Other programs' connections are
    // those it did not admit, and those that send requests without waiting
    // for their replies, which the app never does. A connection the check
    // admitted is the app's and is never closed here, nor is one it has not
    // looked at yet: a new connection of the app is taken and answered at
    // once, whatever other programs hold.
    if (int(connections.size()) <= limits.otherConnections)
        return;
    identifyCallers();
    std::vector<std::pair<Clock::time_point, std::uint64_t>> stalled;
    std::vector<std::uint64_t> ahead;
    std::vector<std::uint64_t> served;
    std::vector<std::uint64_t> unserved;
    for (const auto &[id, c] : connections) { // in the order they came
        if (c.caller == Caller::app)
            continue;
        if (c.stalled())
            stalled.emplace_back(c.sendBlockedSince, id);
        else if (c.sentAhead)
            ahead.push_back(id);
        else if (c.caller == Caller::other)
            (c.served ? served : unserved).push_back(id);
    }
    int over = int(stalled.size() + ahead.size() + served.size() + unserved.size()) -
               limits.otherConnections;
    if (over <= 0)
        return;
    // First those that send ahead: the one that has left its reply unread
    // longest while sending more, then the oldest that sent a request before
    // the one in front was answered. Then those that have had a request
    // taken, the newest first, so those that held their places first keep
    // them; then those still waiting for their first, the oldest first (idle
    // or slow clients; the newest may have its request on the way).
    std::sort(stalled.begin(), stalled.end());
    std::vector<std::uint64_t> order;
    for (const auto &[since, id] : stalled)
        order.push_back(id);
    order.insert(order.end(), ahead.begin(), ahead.end());
    order.insert(order.end(), served.rbegin(), served.rend());
    order.insert(order.end(), unserved.begin(), unserved.end());
    for (std::size_t i = 0; over > 0 && i < order.size(); ++i, --over) {
        const bool sendingAhead = i < stalled.size() + ahead.size();
        ++turnedAway;
        if (sendingAhead)
            ++turnedAwaySendingAhead;
        close(order[i]);
    }
}

void HttpServer::Impl::reportTurnedAway(Clock::time_point now) {
    if (turnedAway == 0 ||
        (turnedAwayReported && now - *turnedAwayReported < std::chrono::seconds(1)))
        return;
    std::string line = "closed " + std::to_string(turnedAway) +
                       (turnedAway == 1 ? " connection" : " connections") +
                       " of other programs to keep them within " +
                       std::to_string(limits.otherConnections);
    if (turnedAwaySendingAhead > 0)
        line += " (" + std::to_string(turnedAwaySendingAhead) +
                " sent requests without waiting for the replies)";
    report(line);
    turnedAway = turnedAwaySendingAhead = 0;
    turnedAwayReported = now;
}

void HttpServer::Impl::close(std::uint64_t id) {
    const auto it = connections.find(id);
    if (it == connections.end())
        return;
    *it->second.ended = true;
    net::closeSocket(it->second.socket);
    connections.erase(it);
}

void HttpServer::Impl::readFrom(std::uint64_t id) {
    Connection &c = connections.at(id);
    // Enough for a head and the largest body; more waits in the socket.
    const std::size_t cap = limits.maxHeadBytes + kMaxBodyBytes + 1;
    char buffer[16384];
    while (c.in.size() < cap && !c.peerDone) {
        std::size_t received = 0;
        const auto result = net::receiveSome(c.socket, buffer,
                                             std::min(sizeof buffer, cap - c.in.size()), received);
        if (result == net::IoResult::wouldBlock)
            break;
        if (result == net::IoResult::failed) {
            close(id);
            return;
        }
        if (result == net::IoResult::closed) {
            c.peerDone = true;
            break;
        }
        c.in.append(buffer, received);
    }
    progress(id);
}

void HttpServer::Impl::writeTo(std::uint64_t id) {
    Connection &c = connections.at(id);
    while (c.outSent < c.out.size()) {
        std::size_t sent = 0;
        const auto result =
            net::sendSome(c.socket, c.out.data() + c.outSent, c.out.size() - c.outSent, sent);
        if (result == net::IoResult::wouldBlock) {
            if (c.sendBlockedSince == Clock::time_point::max())
                c.sendBlockedSince = Clock::now();
            return;
        }
        if (result != net::IoResult::done) {
            close(id);
            return;
        }
        c.outSent += sent;
        c.sendBlockedSince = Clock::time_point::max();
    }
    c.out.clear();
    c.outSent = 0;
    if (c.phase != Phase::writing)
        return; // an interim reply (100 Continue)
    if (c.closeAfterReply) {
        net::shutdownSending(c.socket);
        close(id);
        return;
    }
    c.phase = Phase::idle;
    c.request = HubRequest{};
    c.deadline = Clock::now() + limits.idleTimeout;
    c.ready = true; // a request sent right behind the last one
}

void HttpServer::Impl::reply(Connection &c, const HubReply &hubReply, bool closeAfter) {
    c.closeAfterReply = closeAfter || !c.keepAlive;
    c.out += replyBytes(hubReply, !c.headOnly, c.closeAfterReply);
    c.phase = Phase::writing;
    c.deadline = Clock::now() + limits.writeTimeout;
}

void HttpServer::Impl::refuse(Connection &c, int status, const std::string &text) {
    // The rest of what the client sent cannot be trusted to be a request.
    c.in.clear();
    c.peerDone = true;
    reply(c, plainText(status, text), true);
}

void HttpServer::Impl::progress(std::uint64_t id) {
    auto it = connections.find(id);
    if (it == connections.end())
        return;
    Connection &c = it->second;
    switch (c.phase) {
    case Phase::idle:
    case Phase::head:
        startRequest(id, c);
        break;
    case Phase::body:
        if (c.in.size() >= c.bodyLength) {
            c.request.body = c.in.take(c.bodyLength);
            if (!c.in.empty())
                c.sentAhead = true;
            c.phase = Phase::working;
            c.deadline = Clock::time_point::max();
            post(id, Step::acted, c.request);
        } else if (c.peerDone) {
            refuse(c, 400,
                   "Request body read error: the connection ended before the whole body arrived");
        }
        break;
    case Phase::checking:
    case Phase::working:
    case Phase::writing:
        break;
    }
    if (connections.count(id) && c.outSent < c.out.size())
        writeTo(id);
}

void HttpServer::Impl::startRequest(std::uint64_t id, Connection &c) {
    if (c.in.empty()) {
        if (c.peerDone)
            close(id);
        return;
    }
    if (c.phase == Phase::idle) {
        // The deadline of a request's head runs from its first byte.
        c.phase = Phase::head;
        c.deadline = Clock::now() + limits.headTimeout;
    }
    const auto length = httpHeadLength(c.in.view());
    if (!length || *length > limits.maxHeadBytes) {
        if (c.in.size() > limits.maxHeadBytes || (length && *length > limits.maxHeadBytes))
            refuse(c, 431, "Request Header Fields Too Large");
        else if (c.peerDone)
            close(id);
        return;
    }
    const HttpHeadRead read = readHttpHead(c.in.view().substr(0, *length));
    c.in.drop(*length);
    c.served = true;
    if (!read.head) {
        refuse(c, read.status, "Bad request: " + read.error);
        return;
    }
    const HttpHead &head = *read.head;
    c.headOnly = head.method == "HEAD";
    c.keepAlive = head.minorVersion >= 1 ? !listsToken(head.single("connection"), "close")
                                         : listsToken(head.single("connection"), "keep-alive");
    // A body must state its length: a chunked one could grow without bound.
    if (head.count("transfer-encoding") > 0) {
        refuse(c, 411, "Length Required: send the body with a Content-Length, not chunked");
        return;
    }
    const auto bodyLength = announcedLength(head);
    if (bodyLength && *bodyLength < 0) {
        refuse(c, 400, "Bad request: the Content-Length is not one decimal number");
        return;
    }
    if (bodyLength && *bodyLength > static_cast<long long>(kMaxBodyBytes)) {
        refuse(c, 413,
               "Content Too Large: the body may hold at most " + std::to_string(kMaxBodyBytes) +
                   " bytes");
        return;
    }
    c.bodyLength = static_cast<std::size_t>(bodyLength.value_or(0));
    if (c.bodyLength == 0 && !c.in.empty())
        c.sentAhead = true;
    if (const auto expect = head.single("expect"); head.count("expect") > 0) {
        if (!expect || !equalsIgnoreCase(*expect, "100-continue")) {
            refuse(c, 417, "Expectation Failed: only 100-continue is understood");
            return;
        }
        c.expectContinue = head.minorVersion >= 1;
    } else {
        c.expectContinue = false;
    }
    if (head.count("content-type") > 1) {
        refuse(c, 400, "Bad request: more than one Content-Type");
        return;
    }

    c.request = HubRequest{};
    c.request.path = head.path;
    c.request.contentType = head.single("content-type");
    for (const auto &[name, value] : head.fields) {
        if (name == "origin") {
            c.request.origin = value;
            break;
        }
    }
    // An absolute target names the host itself; the Host field is then ignored.
    c.request.host = head.authority ? head.authority : head.single("host");
    c.request.peer = c.peer;

    if (auto answer = hub->screen(c.request)) {
        // Its body, if any, is not read: the connection ends with the reply.
        reply(c, *answer, c.bodyLength > 0);
        return;
    }
    c.phase = Phase::checking;
    c.deadline = Clock::time_point::max();
    post(id, Step::callerChecked, c.request);
}

void HttpServer::Impl::afterCallerCheck(std::uint64_t id, const std::optional<HubReply> &refusal) {
    Connection &c = connections.at(id);
    if (refusal) {
        if (c.caller == Caller::unknown)
            c.caller = Caller::other;
        reply(c, *refusal, c.bodyLength > 0);
        return;
    }
    c.caller = Caller::app;
    if (auto wrongType = hub->checkBodyType(c.request)) {
        reply(c, *wrongType, c.bodyLength > 0);
        return;
    }
    c.phase = Phase::body;
    c.deadline = Clock::now() + limits.bodyTimeout;
    if (c.expectContinue && c.bodyLength > c.in.size())
        c.out += "HTTP/1.1 100 Continue\r\n\r\n";
    progress(id);
}

void HttpServer::Impl::post(std::uint64_t id, Step step, HubRequest request) {
    Connection &c = connections.at(id);
    // Another program's requests wait behind everything that may be the app's.
    const Lane lane = c.caller == Caller::other ? Lane::after : Lane::first;
    workers.post(
        [this, id, step, request = std::move(request), ended = c.ended] {
            // Nothing waits for the check of a connection that has ended; a
            // route's work, once its body is read, is done all the same.
            if (step == Step::callerChecked && *ended)
                return;
            Outcome outcome{id, step, std::nullopt, {}};
            if (step == Step::callerChecked)
                outcome.reply = hub->checkCaller(request);
            else
                outcome.reply = hub->act(request);
            {
                std::lock_guard lock(outcomesMutex);
                outcomes.push_back(std::move(outcome));
            }
            waker.wake();
        },
        lane);
}

void HttpServer::Impl::takeOutcomes() {
    std::vector<Outcome> ready;
    {
        std::lock_guard lock(outcomesMutex);
        ready.swap(outcomes);
    }
    for (const Outcome &outcome : ready) {
        if (outcome.step == Step::identified) {
            identifying = false;
            for (const auto &[id, admitted] : outcome.callers) {
                const auto it = connections.find(id);
                if (it != connections.end() && it->second.caller == Caller::unknown)
                    it->second.caller = admitted ? Caller::app : Caller::other;
            }
            continue;
        }
        const auto it = connections.find(outcome.connection);
        if (it == connections.end())
            continue; // the connection ended meanwhile
        if (outcome.step == Step::callerChecked) {
            afterCallerCheck(outcome.connection, outcome.reply);
        } else {
            reply(it->second, *outcome.reply, false);
            writeTo(outcome.connection);
        }
    }
}

void HttpServer::Impl::expire(Clock::time_point now) {
    std::vector<std::uint64_t> due;
    for (const auto &[id, c] : connections)
        if (c.deadline <= now)
            due.push_back(id);
    for (const std::uint64_t id : due) {
        Connection &c = connections.at(id);
        switch (c.phase) {
        case Phase::head:
            report("closed a connection from " + c.peer.remoteAddress +
                   ": its request did not arrive in time");
            refuse(c, 408, "Request Timeout: the request did not arrive in time");
            writeTo(id);
            break;
        case Phase::body:
            report("closed a connection from " + c.peer.remoteAddress +
                   ": its request body did not arrive in time");
            refuse(c, firstPathSegment(c.request.path) == "start" ? 400 : 408,
                   "Request body read error: the body did not arrive within " +
                       std::to_string(limits.bodyTimeout.count()) + " ms");
            writeTo(id);
            break;
        case Phase::writing:
            report("closed a connection from " + c.peer.remoteAddress +
                   ": it did not take its reply");
            close(id);
            break;
        default: // idle: quietly
            close(id);
            break;
        }
    }
}

} // namespace tw::service
