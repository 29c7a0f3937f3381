// A second process for the platform tests.
//   lock <path>        exit 0 when the lock was taken, 3 when it was refused
//   connect <port>     connect to 127.0.0.1:<port>, wait until the peer closes
#include "common/platform/file_lock.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int connectAndWait(int port) {
#ifdef _WIN32
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
#endif
    const auto s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<unsigned short>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0)
        return 4;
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

} // namespace

int main(int argc, char **argv) {
    if (argc == 3 && std::strcmp(argv[1], "lock") == 0) {
        tw::platform::FileLock lock;
        return lock.acquire(argv[2]) ? 0 : 3;
    }
    if (argc == 3 && std::strcmp(argv[1], "connect") == 0)
        return connectAndWait(std::atoi(argv[2]));
    return 2;
}
