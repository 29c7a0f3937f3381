// Stand-in for the desktop app in the helper service's tests: installed beside
// the fake engine under the app's file name, it sends one request to the
// service and prints the status and the body.
//   Tidewell <port> <path>               POST without a body
//   Tidewell <port> /start <engine-arg>  POST the start request for the engine
//                                        beside this program
//   Tidewell --hold                      do nothing for 60 s (a process that
//                                        runs the app's executable and keeps
//                                        the descriptors it was given)
#include "hub/caller_check.h"
#include "hub/service_constants.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

int main(int argc, char **argv) {
    if (argc == 2 && std::strcmp(argv[1], "--hold") == 0) {
        std::this_thread::sleep_for(std::chrono::seconds(60));
        return 0;
    }
    if (argc < 3)
        return 2;
    httplib::Client client("127.0.0.1", std::atoi(argv[1]));
    client.set_read_timeout(20, 0);
    auto send = [&]() -> httplib::Result {
        if (argc <= 3)
            return client.Post(argv[2]);
#ifdef _WIN32
        const std::string engine =
            tw::service::ownExecutableFolder() + "\\" + tw::service::kEngineFileName;
#else
        const std::string engine =
            tw::service::ownExecutableFolder() + "/" + tw::service::kEngineFileName;
#endif
        std::string escaped;
        for (char c : engine) {
            if (c == '\\' || c == '"')
                escaped += '\\';
            escaped += c;
        }
        return client.Post(argv[2], "{\"path\":\"" + escaped + "\",\"arg\":\"" + argv[3] + "\"}",
                           "application/json");
    };
    httplib::Result result = send();
    if (!result) {
        std::printf("error\n");
        return 1;
    }
    std::printf("%d\n%s", result->status, result->body.c_str());
    return 0;
}
