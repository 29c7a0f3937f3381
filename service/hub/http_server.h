#pragma once

// Carries the hub's routes over HTTP/1.1 on the IPv4 loopback address.
//
// One thread (the one that calls serve()) waits on every socket at once and
// reads requests with deadlines; a request is handed to the worker threads
// only once its head is complete, and the caller check runs there before any
// of its body is read. So idle or slow connections hold no worker, and ping
// is answered by the waiting thread itself, to any caller. A connection's
// requests are served one at a time, and of one that sends many at once one
// a round beside everyone else's. Every method reaches the same routes; a
// body must state its length (a chunked one gets 411) and may not exceed
// kMaxBodyBytes (413).

#include "platform/result.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace tw::service {

class Hub;

struct HttpServerLimits {
    // A request's head must be complete this long after its first byte came.
    std::chrono::milliseconds headTimeout{2000};
    // Its body this long after the head.
    std::chrono::milliseconds bodyTimeout{2000};
    // A connection without a request in progress is closed after this.
    std::chrono::milliseconds idleTimeout{5000};
    // A reply the client does not take within this closes the connection.
    std::chrono::milliseconds writeTimeout{5000};
    // Connections at once; more wait in the system's queue of pending
    // connections until one ends.
    int connections = 512;
    // How many of them other programs may hold. Every local program, the app
    // included, comes from the loopback address, so there is no share per
    // address: while more connections than this are open, the caller check
    // runs on each it has not looked at yet, and of the connections it did
    // not admit, and of those that send requests without waiting for their
    // replies (the app never does), those over this number are closed: first
    // the ones sending ahead, then those that had a request answered (the
    // newest first), then those that have sent none yet (the oldest first).
    // A connection the check admitted (the app's) never is, nor one it has
    // not looked at yet, so a new connection of the app is taken and
    // answered at once while other programs hold all of theirs.
    int otherConnections = 256;
    // Threads for caller checks and route work (start, stop, logs).
    int workers = 4;
    std::size_t maxHeadBytes = 8192;
};

class HttpServer {
public:
    // `diagnostic` receives a line for each connection dropped or timed out,
    // and for those closed to keep other programs within their share a sum,
    // one line a second at most (standard error when empty).
    explicit HttpServer(std::shared_ptr<Hub> hub, HttpServerLimits limits = {},
                        std::function<void(const std::string &)> diagnostic = {});
    ~HttpServer();

    // Binds 127.0.0.1:port (0: a free port chosen by the system). Fails with
    // the system's error text.
    platform::Result<> bind(int port);
    int port() const;

    // Serves connections on the calling thread until stop().
    void serve();
    bool running() const;
    // From any thread; serve() returns once the workers are done.
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace tw::service
