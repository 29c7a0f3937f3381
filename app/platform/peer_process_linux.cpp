// Linux: the connection's row in /proc/net/tcp (or tcp6, for a dual-stack
// socket) gives the socket's inode; the processes whose descriptors link to
// that inode hold it, and /proc/<pid>/fdinfo tells whether each descriptor
// would be closed by an exec.
#include "platform/peer_process.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

namespace tw::platform {
namespace {

std::optional<std::string> readLink(const std::string &path) {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof buffer))
        return std::nullopt;
    return std::string(buffer, static_cast<std::size_t>(n));
}

// An endpoint as /proc/net/tcp prints it ("0100007F:1F90"): the address word
// in the machine's byte order, then the port.
std::optional<std::string> procEndpoint(const TcpEndpoint &endpoint) {
    std::string_view address = endpoint.address;
    if (address.rfind("::ffff:", 0) == 0)
        address.remove_prefix(7);
    in_addr addr{};
    if (::inet_pton(AF_INET, std::string(address).c_str(), &addr) != 1)
        return std::nullopt;
    char text[32];
    std::snprintf(text, sizeof text, "%08X:%04X", static_cast<unsigned>(addr.s_addr),
                  static_cast<unsigned>(endpoint.port));
    return std::string(text);
}

std::string upper(std::string s) {
    for (char &c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::optional<unsigned long> inodeIn(const char *table, const std::string &local,
                                     const std::string &remote) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line); // header
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string slot, localField, remoteField, state, queues, timer, retransmits, uid, timeout,
            inode;
        if (!(fields >> slot >> localField >> remoteField >> state >> queues >> timer >>
              retransmits >> uid >> timeout >> inode))
            continue;
        if (upper(localField) == local && upper(remoteField) == remote) {
            const unsigned long id = std::strtoul(inode.c_str(), nullptr, 10);
            return id != 0 ? std::optional<unsigned long>(id) : std::nullopt;
        }
    }
    return std::nullopt;
}

// The inode of the client's socket: its row has the client as the local end.
std::optional<unsigned long> clientSocketInode(const TcpEndpoint &client,
                                               const TcpEndpoint &server) {
    const auto local = procEndpoint(client);
    const auto remote = procEndpoint(server);
    if (!local || !remote)
        return std::nullopt;
    if (auto inode = inodeIn("/proc/net/tcp", *local, *remote))
        return inode;
    const std::string mapped = "0000000000000000FFFF0000";
    return inodeIn("/proc/net/tcp6", mapped + *local, mapped + *remote);
}

bool closesOnExec(const std::string &fdinfoPath) {
    std::ifstream in(fdinfoPath);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("flags:", 0) == 0)
            return (std::strtoul(line.c_str() + 6, nullptr, 8) & O_CLOEXEC) != 0;
    }
    return false;
}

// Looks through one process's descriptors; none when it does not hold the
// socket (or its descriptors cannot be read).
std::optional<ConnectionHolder> holderIn(const std::string &pidText, const std::string &wanted) {
    const std::string base = "/proc/" + pidText;
    DIR *fds = ::opendir((base + "/fd").c_str());
    if (!fds)
        return std::nullopt;
    std::optional<ConnectionHolder> holder;
    while (dirent *fd = ::readdir(fds)) {
        if (fd->d_name[0] == '.')
            continue;
        if (readLink(base + "/fd/" + fd->d_name) != wanted)
            continue;
        if (!holder) {
            holder.emplace();
            holder->pid = static_cast<ProcessId>(std::strtoul(pidText.c_str(), nullptr, 10));
        }
        // One descriptor that an exec would keep is enough.
        if (!closesOnExec(base + "/fdinfo/" + fd->d_name))
            holder->keptAcrossExec = true;
    }
    ::closedir(fds);
    if (holder)
        holder->imagePath = processImagePath(holder->pid).value_or(std::string());
    return holder;
}

std::string socketLink(unsigned long inode) {
    return "socket:[" + std::to_string(inode) + "]";
}

} // namespace

std::optional<std::vector<ConnectionHolder>> connectionHolders(const TcpEndpoint &client,
                                                               const TcpEndpoint &server) {
    const auto inode = clientSocketInode(client, server);
    if (!inode)
        return std::nullopt;
    const std::string wanted = socketLink(*inode);
    std::vector<ConnectionHolder> holders;
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return std::nullopt;
    while (dirent *entry = ::readdir(proc)) {
        const std::string_view name = entry->d_name;
        if (name.empty() || name.find_first_not_of("0123456789") != std::string_view::npos)
            continue;
        if (auto holder = holderIn(std::string(name), wanted))
            holders.push_back(std::move(*holder));
    }
    ::closedir(proc);
    return holders;
}

bool processHoldsConnection(ProcessId pid, const TcpEndpoint &client, const TcpEndpoint &server) {
    const auto inode = clientSocketInode(client, server);
    return inode && holderIn(std::to_string(pid), socketLink(*inode)).has_value();
}

std::optional<std::string> processImagePath(ProcessId pid) {
    auto path = readLink("/proc/" + std::to_string(pid) + "/exe");
    if (!path)
        return std::nullopt;
    // The file was replaced or removed while the process runs.
    constexpr std::string_view deleted = " (deleted)";
    if (path->size() > deleted.size() &&
        path->compare(path->size() - deleted.size(), deleted.size(), deleted) == 0)
        path->resize(path->size() - deleted.size());
    return path;
}

bool sameExecutablePath(const std::string &a, const std::string &b) {
    const auto resolved = [](const std::string &path) {
        char buffer[PATH_MAX];
        return ::realpath(path.c_str(), buffer) ? std::string(buffer) : path;
    };
    return !a.empty() && !b.empty() && resolved(a) == resolved(b);
}

} // namespace tw::platform
