// Engine stand-in: started with the app's loopback port as its only argument,
// it connects back to 127.0.0.1:<port> and answers the app's requests.
#include "standin_engine.h"
#include "standin_hooks.h"
#include "standin_link.h"

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

// Exits with 2 on a bad argument or bad hooks and with 1 when the connection fails; otherwise a
// hook or the engine's run sets the code.
int main(int argc, char **argv) {
    if (argc != 2) {
        std::cerr << "usage: TidewellCore <port>\n";
        return 2;
    }
    int port = 0;
    try {
        port = std::stoi(argv[1]);
    } catch (...) {
        // std::stoi throws on text with no leading number or one beyond int; zero then fails the
        // range check below.
        port = 0;
    }
    if (port <= 0 || port > 65535) {
        std::cerr << "[standin] bad port " << argv[1] << '\n';
        return 2;
    }
    // By default, writing to a socket the app has closed would raise SIGPIPE and end the process;
    // ignored, the write fails with an error.
    std::signal(SIGPIPE, SIG_IGN);
    const auto hooks = standin::Hooks::fromEnvironment();
    if (!hooks.error.empty()) {
        std::cerr << "[standin] " << hooks.error << '\n';
        return 2;
    }
    if (hooks.exitAtOnce >= 0) {
        std::cerr << "[standin] exiting at once\n";
        return hooks.exitAtOnce;
    }
    if (hooks.noConnect) {
        std::cerr << "[standin] not connecting\n";
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(60));
    }
    standin::Link link;
    if (!link.connectTo(port)) {
        std::cerr << "[standin] cannot connect to 127.0.0.1:" << port << ": " << link.error()
                  << '\n';
        return 1;
    }
    std::cerr << "[standin] connected to 127.0.0.1:" << port << '\n';
    standin::Engine engine(hooks, link);
    return engine.run();
}
