#pragma once

// A loopback HTTP server on its own thread for the request tests.

#include <httplib.h>

#include <QHostAddress>
#include <QTcpServer>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tw::test {

class LoopbackServer {
public:
    LoopbackServer() {
        server.set_keep_alive_max_count(1); // stop() need not wait for idle connections
        port = server.bind_to_any_port("127.0.0.1");
    }
    ~LoopbackServer() { stop(); }

    void start() {
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void stop() {
        server.stop();
        if (thread.joinable())
            thread.join();
    }

    struct Seen {
        std::string method, path, body, userAgent, contentType, accept;
    };
    void record(const httplib::Request &req) {
        std::lock_guard lock(mutex);
        seen.push_back({req.method, req.path, req.body, req.get_header_value("User-Agent"),
                        req.get_header_value("Content-Type"), req.get_header_value("Accept")});
    }
    std::vector<Seen> requests() {
        std::lock_guard lock(mutex);
        return seen;
    }

    // A port on which nothing listens.
    static int unusedPort() {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        return probe.serverPort(); // closed when probe goes
    }

    httplib::Server server;
    int port = 0;
    std::thread thread;
    std::mutex mutex;
    std::vector<Seen> seen;
};

} // namespace tw::test
