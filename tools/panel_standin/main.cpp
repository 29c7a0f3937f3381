// panel-standin: a loopback stand-in for the service's panel.
//
//   panel-standin [--port N] [--demo-email E] [--demo-password P]
//                 [--dns-name NAME] [--update-version V]
//                 [--fail ROUTE=N] [--slow ROUTE=MS] [--status ROUTE=CODE]
//                 [--malformed ROUTE=N] [--watch-stdin]
//
// The first line on stdout is the base address ("http://127.0.0.1:PORT"),
// so that tests can start it with --port 0 and read where it listens.

#include "standin_hooks.h"
#include "standin_routes.h"
#include "standin_store.h"

#include <httplib.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

int main(int argc, char **argv) {
    using namespace standin;
    int port = 0;
    bool watchStdin = false;
    std::string demoEmail = "demo@tidewell.test";
    std::string demoPassword = "demo-" + randomHex(4);
    Store store;
    Hooks hooks;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--help" || flag == "-h") {
            std::cout
                << "usage: panel-standin [--port N] [--demo-email E] [--demo-password P] "
                   "[--dns-name NAME]\n"
                   "                     [--update-version V] [--fail ROUTE=N] [--slow ROUTE=MS]\n"
                   "                     [--status ROUTE=CODE] [--malformed ROUTE=N] "
                   "[--watch-stdin]\n";
            return 0;
        }
        if (flag == "--watch-stdin") {
            watchStdin = true;
            continue;
        }
        if (i + 1 >= argc) {
            std::cerr << "panel-standin: " << flag << " needs a value\n";
            return 2;
        }
        const std::string value = argv[++i];
        try {
            if (flag == "--port") {
                port = std::stoi(value);
            } else if (flag == "--demo-email") {
                demoEmail = value;
            } else if (flag == "--demo-password") {
                demoPassword = value;
            } else if (flag == "--dns-name") {
                store.dnsName = value;
            } else if (flag == "--update-version") {
                store.updateVersion = value;
            } else {
                const tw::platform::Result<> parsed = parseFlag(flag, value, hooks);
                if (!parsed) {
                    std::cerr << "panel-standin: " << parsed.error() << "\n";
                    return 2;
                }
            }
        } catch (const std::exception &) {
            std::cerr << "panel-standin: bad value for " << flag << ": " << value << "\n";
            return 2;
        }
    }

    httplib::Server server;
    // One request per connection: idle keep-alive connections would hold
    // the server's few worker threads.
    server.set_keep_alive_max_count(1);
    // Only this machine may reach it.
    const int bound = port == 0 ? server.bind_to_any_port("127.0.0.1")
                                : (server.bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound <= 0) {
        std::cerr << "panel-standin: cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    store.baseUrl = "http://127.0.0.1:" + std::to_string(bound);
    store.seed(demoEmail, demoPassword);

    installPanelRoutes(server, store, hooks);
    installGuestAdminRoute(server, store);
    installShopRoutes(server, store);
    installChatRoutes(server, hooks);
    installDistributionRoutes(server, store, hooks);
    installAdminRoutes(server, hooks, [&store, demoEmail, demoPassword] {
        std::lock_guard lock(store.mutex);
        store.seed(demoEmail, demoPassword);
    });

    std::cout << store.baseUrl << "\n"
              << "demo account: " << demoEmail << " " << demoPassword << "\n"
              << "panel:        " << store.baseUrl << "/api/v1\n"
              << "config:       " << store.baseUrl << "/config.json (Base64: /config.b64)\n"
              << "dns txt:      " << store.dnsName << " via " << store.baseUrl
              << "/resolve and /dns-query\n"
              << "update:       " << store.baseUrl << "/update.json\n"
              << "gift card:    GIFT-2026-DEMO, coupons: WELCOME20, MINUS5\n"
              << std::flush;
    if (watchStdin) {
        // The parent (a test) is gone once our standard input closes.
        std::thread([&server] {
            char buffer[256];
            while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {
            }
            server.stop();
        }).detach();
    }
    return server.listen_after_bind() ? 0 : 1;
}
