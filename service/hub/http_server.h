#pragma once

#include <memory>
#include <string>

namespace tw::service {

class Hub;

// Carries the hub's routes over HTTP/1.1 on the IPv4 loopback address. Every
// method reaches the same routes; bodies above kMaxBodyBytes get 413.
class HttpServer {
public:
    explicit HttpServer(std::shared_ptr<Hub> hub);
    ~HttpServer();

    // Binds 127.0.0.1:port (0: a free port chosen by the system). On failure
    // returns false and sets `error` to the system's error text.
    bool bind(int port, std::string &error);
    int port() const;

    // Serves connections until stop(); requests are served on a pool of worker
    // threads, whose handlers may block.
    void serve();
    bool running() const;
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace tw::service
