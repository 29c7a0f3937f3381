#include "platform/process_info.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

namespace tw::platform {

namespace {

std::optional<std::string> readLink(const std::string &path) {
    std::string buffer(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (n <= 0)
        return std::nullopt;
    buffer.resize(static_cast<std::size_t>(n));
    return buffer;
}

struct Endpoint {
    bool loopback = false;
    std::uint16_t port = 0;
};

// "0100007F:1F90" (IPv4, address in host byte order) or 32 hex digits (IPv6).
std::optional<Endpoint> parseEndpoint(const std::string &text) {
    const auto colon = text.find(':');
    if (colon == std::string::npos)
        return std::nullopt;
    const std::string addr = text.substr(0, colon);
    Endpoint ep;
    ep.port = static_cast<std::uint16_t>(std::strtoul(text.c_str() + colon + 1, nullptr, 16));
    if (addr.size() == 8) {
        const auto v = static_cast<std::uint32_t>(std::strtoul(addr.c_str(), nullptr, 16));
        ep.loopback = (v & 0xFFu) == 127u; // first octet, stored little-endian
    } else if (addr.size() == 32) {
        ep.loopback = addr == "00000000000000000000000001000000"               // ::1
                      || (addr.compare(0, 24, "0000000000000000FFFF0000") == 0 // ::ffff:127.x
                          && addr.compare(30, 2, "7F") == 0);
    } else {
        return std::nullopt;
    }
    return ep;
}

std::optional<unsigned long> connectionInode(const char *table, std::uint16_t peerPort,
                                             std::uint16_t localPort) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line); // header
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retr, uid, timeout, inode;
        if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retr >> uid >>
              timeout >> inode))
            continue;
        const auto l = parseEndpoint(local);
        const auto r = parseEndpoint(remote);
        // The client's row: its own port is peerPort, connected to localPort.
        if (l && r && l->loopback && r->loopback && l->port == peerPort && r->port == localPort) {
            const unsigned long id = std::strtoul(inode.c_str(), nullptr, 10);
            if (id != 0)
                return id;
        }
    }
    return std::nullopt;
}

std::optional<ProcessId> socketOwner(unsigned long inode) {
    const std::string wanted = "socket:[" + std::to_string(inode) + "]";
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return std::nullopt;
    std::optional<ProcessId> owner;
    while (dirent *entry = ::readdir(proc)) {
        const std::string_view name = entry->d_name;
        if (name.empty() || name.find_first_not_of("0123456789") != std::string_view::npos)
            continue;
        const std::string fdDir = "/proc/" + std::string(name) + "/fd";
        DIR *fds = ::opendir(fdDir.c_str());
        if (!fds)
            continue;
        while (dirent *fd = ::readdir(fds)) {
            if (fd->d_name[0] == '.')
                continue;
            const auto target = readLink(fdDir + "/" + fd->d_name);
            if (target && *target == wanted) {
                owner =
                    static_cast<ProcessId>(std::strtoul(std::string(name).c_str(), nullptr, 10));
                break;
            }
        }
        ::closedir(fds);
        if (owner)
            break;
    }
    ::closedir(proc);
    return owner;
}

} // namespace

ProcessId currentProcessId() {
    return static_cast<ProcessId>(::getpid());
}

std::optional<std::uint32_t> processSessionId(ProcessId pid) {
    struct stat st {};
    const std::string path = "/proc/" + std::to_string(pid);
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return static_cast<std::uint32_t>(st.st_uid);
}

std::optional<std::uint32_t> currentSessionId() {
    return static_cast<std::uint32_t>(::getuid());
}

std::optional<std::string> processImagePath(ProcessId pid) {
    auto path = readLink("/proc/" + std::to_string(pid) + "/exe");
    if (!path)
        return std::nullopt;
    constexpr std::string_view deleted = " (deleted)";
    if (path->size() > deleted.size() &&
        path->compare(path->size() - deleted.size(), deleted.size(), deleted) == 0)
        path->resize(path->size() - deleted.size());
    return path;
}

std::optional<ProcessId> tcpPeerOwnerPid(std::uint16_t peerPort, std::uint16_t localPort) {
    for (const char *table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        if (const auto inode = connectionInode(table, peerPort, localPort))
            return socketOwner(*inode);
    }
    return std::nullopt;
}

bool bindChildToProcessLifetime(ProcessId) {
    return false;
}

} // namespace tw::platform
