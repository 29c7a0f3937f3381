// bench-helper-load: how the helper service answers the app while other local
// programs crowd it. Runs the service's own HTTP server in this process on a
// free loopback port, then, for each load, an "app" that pings the service on
// a kept-alive connection and on fresh connections, beside:
//   quiet      --others connections (default 320) that each send one ping,
//              keep the connection and connect again when it is closed;
//   pipelining --others connections (default 64) that send pings back to back
//              and never read a reply, connecting again when closed.
// The caller check does the real lookup in the system's connection table (so
// it costs what it costs in the service) and admits the app's connections
// only. Prints, per load and kind of app call: answered within the app's
// 2 s / sent, the latency median, 99th percentile and maximum, and the
// connections the service reported closing.
//
//   bench-helper-load [--load quiet|pipelining|both] [--others N] [--pings N]
//                     [--interval-ms N]

#include "hub/engine_process.h"
#include "hub/engine_slot.h"
#include "hub/http_server.h"
#include "hub/hub.h"
#include "hub/log_ring.h"
#include "hub/service_constants.h"
#include "hub/socket_io.h"
#include "platform/peer_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace tw::service;
using tw::service::net::loopback;
using Clock = std::chrono::steady_clock;

namespace {

struct Options {
    std::string load = "both";
    int others = -1; // -1: the load's default
    int pings = 40;
    int intervalMs = 100;
};

// The app's connections by their local port, which is bound before the
// connection is made, so the check knows it from the first moment.
class AppPorts {
public:
    void add(int port) {
        std::lock_guard lock(m_mutex);
        m_ports.insert(port);
    }
    void remove(int port) {
        std::lock_guard lock(m_mutex);
        m_ports.erase(port);
    }
    bool has(int port) const {
        std::lock_guard lock(m_mutex);
        return m_ports.count(port) > 0;
    }

private:
    mutable std::mutex m_mutex;
    std::set<int> m_ports;
};

int localPortOf(int socket) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(socket, reinterpret_cast<sockaddr *>(&address), &length);
    return ntohs(address.sin_port);
}

std::string pingRequest(int port) {
    return "GET /ping HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
           "\r\nAccept: text/plain\r\n\r\n";
}

// One app connection: bound first, registered as the app's, then connected.
class AppConnection {
public:
    AppConnection(int port, AppPorts &ports)
        : m_ports(ports) {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in any = loopback(0);
        ::bind(m_socket, reinterpret_cast<const sockaddr *>(&any), sizeof any);
        m_localPort = localPortOf(m_socket);
        m_ports.add(m_localPort);
        const sockaddr_in server = loopback(port);
        m_connected =
            ::connect(m_socket, reinterpret_cast<const sockaddr *>(&server), sizeof server) == 0;
    }
    ~AppConnection() {
        ::close(m_socket);
        m_ports.remove(m_localPort);
    }
    AppConnection(const AppConnection &) = delete;
    AppConnection &operator=(const AppConnection &) = delete;

    // One ping and its whole reply within `limit`; false on a wrong or
    // missing reply (the connection is then useless).
    bool ping(const std::string &request, std::chrono::milliseconds limit) {
        if (!m_connected || ::send(m_socket, request.data(), request.size(), MSG_NOSIGNAL) !=
                                ssize_t(request.size()))
            return false;
        const auto deadline = Clock::now() + limit;
        std::string reply;
        char buffer[4096];
        for (;;) {
            const auto headEnd = reply.find("\r\n\r\n");
            if (headEnd != std::string::npos && reply.size() >= headEnd + 4 + 7)
                return reply.rfind("HTTP/1.1 200 ", 0) == 0 &&
                       reply.compare(headEnd + 4, 7, kPingVersionTag) == 0;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return false;
            pollfd entry{m_socket, POLLIN, 0};
            if (::poll(&entry, 1, int(left.count())) <= 0)
                return false;
            const ssize_t n = ::recv(m_socket, buffer, sizeof buffer, 0);
            if (n <= 0)
                return false;
            reply.append(buffer, std::size_t(n));
        }
    }

private:
    AppPorts &m_ports;
    int m_socket = -1;
    int m_localPort = 0;
    bool m_connected = false;
};

// Other programs' connections, driven by one thread until stopped.
class Crowd {
public:
    Crowd(int port, bool pipelining, int count)
        : m_port(port)
        , m_pipelining(pipelining)
        , m_request(pingRequest(port))
        , m_sockets(std::size_t(count), -1)
        , m_sent(std::size_t(count), 0) {
        while (m_batch.size() < 16384)
            m_batch += m_request;
        m_thread = std::thread([this] { run(); });
    }
    ~Crowd() {
        m_stop = true;
        m_thread.join();
        for (const int s : m_sockets)
            if (s >= 0)
                ::close(s);
    }
    long reconnects() const { return m_reconnects; }

private:
    void open(std::size_t i) {
        if (m_sockets[i] >= 0) {
            ::close(m_sockets[i]);
            ++m_reconnects;
        }
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const sockaddr_in server = loopback(m_port);
        ::connect(s, reinterpret_cast<const sockaddr *>(&server), sizeof server);
        m_sockets[i] = s;
        m_sent[i] = 0;
    }
    void run() {
        for (std::size_t i = 0; i < m_sockets.size(); ++i)
            open(i);
        std::vector<pollfd> entries(m_sockets.size());
        char buffer[16384];
        while (!m_stop) {
            for (std::size_t i = 0; i < m_sockets.size(); ++i) {
                short events = POLLIN;
                if (m_pipelining || m_sent[i] == 0)
                    events |= POLLOUT;
                // A client that never reads waits only for the connection to end.
                if (m_pipelining)
                    events = POLLOUT;
                entries[i] = pollfd{m_sockets[i], events, 0};
            }
            if (::poll(entries.data(), entries.size(), 50) <= 0)
                continue;
            for (std::size_t i = 0; i < entries.size(); ++i) {
                const short revents = entries[i].revents;
                if (revents & (POLLERR | POLLHUP)) {
                    open(i);
                    continue;
                }
                if (revents & POLLOUT) {
                    const std::string &what = m_pipelining ? m_batch : m_request;
                    const ssize_t n = ::send(m_sockets[i], what.data(), what.size(), MSG_NOSIGNAL);
                    if (n < 0 && errno != EAGAIN && errno != ENOTCONN) {
                        open(i);
                        continue;
                    }
                    if (n > 0)
                        m_sent[i] += std::size_t(n);
                }
                if (revents & POLLIN) {
                    const ssize_t n = ::recv(m_sockets[i], buffer, sizeof buffer, 0);
                    if (n == 0 || (n < 0 && errno != EAGAIN))
                        open(i);
                }
            }
        }
    }

    int m_port;
    bool m_pipelining;
    std::string m_request;
    std::string m_batch;
    std::vector<int> m_sockets;
    std::vector<std::size_t> m_sent;
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_reconnects{0};
    std::thread m_thread;
};

struct Figures {
    int sent = 0;
    int answered = 0;
    std::vector<double> latencies; // ms, answered calls only
};

void print(const char *what, Figures figures) {
    std::sort(figures.latencies.begin(), figures.latencies.end());
    const auto at = [&](double share) {
        if (figures.latencies.empty())
            return 0.0;
        const std::size_t i =
            std::min(figures.latencies.size() - 1, std::size_t(share * figures.latencies.size()));
        return figures.latencies[i];
    };
    std::printf("  %-11s answered %d/%d, median %.2f ms, p99 %.2f ms, max %.2f ms\n", what,
                figures.answered, figures.sent, at(0.5), at(0.99),
                figures.latencies.empty() ? 0.0 : figures.latencies.back());
}

void runLoad(const Options &options, bool pipelining) {
    AppPorts appPorts;
    auto ring = std::make_shared<LogRing>();
    auto slot = std::make_shared<EngineSlot>(makeSystemLauncher(), ring);
    HubOptions hubOptions;
    hubOptions.serviceDir = "/nonexistent";
    // What the real check costs (the system's tables read through), then the
    // app's answer.
    hubOptions.callersCheck = [&appPorts](const std::vector<PeerAddress> &peers) {
        std::vector<tw::platform::TcpConnection> connections;
        for (const PeerAddress &peer : peers)
            connections.push_back({{peer.remoteAddress, std::uint16_t(peer.remotePort)},
                                   {peer.localAddress, std::uint16_t(peer.localPort)}});
        const auto holders = tw::platform::connectionHoldersOfEach(connections);
        std::vector<bool> admitted;
        for (std::size_t i = 0; i < peers.size(); ++i)
            admitted.push_back(holders[i].has_value() && appPorts.has(peers[i].remotePort));
        return admitted;
    };
    hubOptions.callerCheck = [check = hubOptions.callersCheck](const PeerAddress &peer) -> bool {
        return check({peer}).front();
    };
    std::atomic<long> closes{0};
    hubOptions.diagnostic = [](const std::string &) {};
    auto hub = std::make_shared<Hub>(hubOptions, slot, ring);
    // "closed <n> connections ..." (a sum) or "closed a connection ...".
    HttpServer server(hub, {}, [&closes](const std::string &line) {
        if (line.rfind("closed ", 0) == 0)
            closes += std::max(1L, std::atol(line.c_str() + 7));
    });
    if (const auto bound = server.bind(0); !bound) {
        std::fprintf(stderr, "bench-helper-load: %s\n", bound.error().c_str());
        std::exit(1);
    }
    hub->setPort(server.port());
    std::thread serving([&server] { server.serve(); });
    while (!server.running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    const int others = options.others >= 0 ? options.others : pipelining ? 64 : 320;
    const std::string request = pingRequest(server.port());
    std::printf("%s: %d other connections\n",
                pipelining ? "pipelining, never reading" : "quiet, connecting again when closed",
                others);
    {
        Crowd crowd(server.port(), pipelining, others);
        // Let the crowd take its places first.
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        const long closesBefore = closes;
        const auto call = [&](Figures &figures, AppConnection &connection) {
            const auto begin = Clock::now();
            ++figures.sent;
            const bool ok = connection.ping(request, std::chrono::milliseconds(2000));
            const double ms =
                std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
            if (ok) {
                ++figures.answered;
                figures.latencies.push_back(ms);
            }
            return ok;
        };
        Figures kept;
        auto connection = std::make_unique<AppConnection>(server.port(), appPorts);
        for (int i = 0; i < options.pings; ++i) {
            if (!call(kept, *connection))
                connection = std::make_unique<AppConnection>(server.port(), appPorts);
            std::this_thread::sleep_for(std::chrono::milliseconds(options.intervalMs));
        }
        connection.reset();
        Figures fresh;
        for (int i = 0; i < options.pings; ++i) {
            AppConnection once(server.port(), appPorts);
            call(fresh, once);
            std::this_thread::sleep_for(std::chrono::milliseconds(options.intervalMs));
        }
        print("kept-alive", kept);
        print("fresh", fresh);
        std::printf("  connections closed by the service while the app called: %ld; "
                    "the crowd connected again %ld times in all\n",
                    long(closes - closesBefore), crowd.reconnects());
    }
    server.stop();
    serving.join();
}

bool readOptions(int argc, char **argv, Options &options) {
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc)
            return false;
        const std::string value = argv[++i];
        if (name == "--load" && (value == "quiet" || value == "pipelining" || value == "both"))
            options.load = value;
        else if (name == "--others")
            options.others = std::atoi(value.c_str());
        else if (name == "--pings")
            options.pings = std::max(1, std::atoi(value.c_str()));
        else if (name == "--interval-ms")
            options.intervalMs = std::max(0, std::atoi(value.c_str()));
        else
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    Options options;
    if (!readOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: bench-helper-load [--load quiet|pipelining|both] "
                             "[--others N] [--pings N] [--interval-ms N]\n");
        return 2;
    }
    // Room for the crowd's descriptors and the service's.
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    if (options.load != "pipelining")
        runLoad(options, false);
    if (options.load != "quiet")
        runLoad(options, true);
    return 0;
}
