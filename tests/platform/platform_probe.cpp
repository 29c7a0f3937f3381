// A second process for the platform tests.
//   lock <path>        exit 0 when the lock was taken, 3 when it was refused
//   connect <port> [cloexec] [fork]
//                      connect to 127.0.0.1:<port>, wait until the peer closes;
//                      (Linux) with "cloexec" the socket closes on exec, with
//                      "fork" a child process holds the socket as well
//   parent <file> <bind>  (Windows) start "sleep" as a child, tie it to this
//                      process when <bind> is 1, write its id to <file>, exit
//   sleep              wait 60 s
#include "platform/file_lock.h"
#include "platform/process_info.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

namespace {

int connectAndWait(int port, bool closeOnExec, bool fork) {
#ifdef _WIN32
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    (void)closeOnExec;
    (void)fork;
    const auto s = socket(AF_INET, SOCK_STREAM, 0);
#else
    const auto s = socket(AF_INET, SOCK_STREAM | (closeOnExec ? SOCK_CLOEXEC : 0), 0);
#endif
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<unsigned short>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0)
        return 4;
#ifndef _WIN32
    // The child waits with its copy like the parent and ends with it.
    if (fork)
        ::fork();
#endif
    char buffer[16];
    while (recv(s, buffer, sizeof(buffer), 0) > 0) {
    }
#ifdef _WIN32
    closesocket(s);
#else
    close(s);
#endif
    return 0;
}

#ifdef _WIN32
int startChild(const char *file, bool bind) {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string line = std::string("\"") + self + "\" sleep";
    STARTUPINFOA si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi))
        return 5;
    if (bind && !tw::platform::bindChildToProcessLifetime(pi.dwProcessId))
        return 6;
    std::ofstream(file) << pi.dwProcessId;
    return 0; // the handles close with this process
}
#endif

} // namespace

int main(int argc, char **argv) {
    if (argc == 3 && std::strcmp(argv[1], "lock") == 0) {
        tw::platform::FileLock lock;
        return lock.acquire(argv[2]) ? 0 : 3;
    }
    if (argc >= 3 && std::strcmp(argv[1], "connect") == 0) {
        bool closeOnExec = false;
        bool fork = false;
        for (int i = 3; i < argc; ++i) {
            closeOnExec = closeOnExec || std::strcmp(argv[i], "cloexec") == 0;
            fork = fork || std::strcmp(argv[i], "fork") == 0;
        }
        return connectAndWait(std::atoi(argv[2]), closeOnExec, fork);
    }
    if (argc == 2 && std::strcmp(argv[1], "sleep") == 0) {
        std::this_thread::sleep_for(std::chrono::seconds(60));
        return 0;
    }
#ifdef _WIN32
    if (argc == 4 && std::strcmp(argv[1], "parent") == 0)
        return startChild(argv[2], std::strcmp(argv[3], "1") == 0);
#endif
    return 2;
}
