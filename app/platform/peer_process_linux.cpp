// Linux: the connection's row in /proc/net/tcp (or tcp6, for a dual-stack
// socket) gives the socket's inode; the processes whose descriptors link to
// that inode hold it, and /proc/<pid>/fdinfo tells whether each descriptor
// would be closed by an exec.
#include "platform/peer_process.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string_view>
#include <unordered_map>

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

std::string upper(std::string_view s) {
    std::string out(s);
    for (char &c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The blank-separated fields of a line of a /proc/net table.
std::vector<std::string_view> fieldsOf(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t begin = line.find_first_not_of(" \t", at);
        if (begin == std::string_view::npos)
            break;
        const std::size_t end = std::min(line.find_first_of(" \t", begin), line.size());
        fields.push_back(line.substr(begin, end - begin));
        at = end;
    }
    return fields;
}

// Connections wanted, by "<local> <remote>" as the table prints the client's
// row (the client's end is local there).
using WantedRows = std::unordered_map<std::string, std::vector<std::size_t>>;

// Sets the inode of each wanted row found in `table` whose entry is still 0;
// `prefix` is what the table puts before an IPv4 endpoint (tcp6's mapped
// addresses).
void readTable(const char *table, std::string_view prefix, const WantedRows &wanted,
               std::vector<unsigned long> &inodes) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line); // header
    while (std::getline(in, line)) {
        const auto fields = fieldsOf(line);
        if (fields.size() < 10)
            continue;
        std::string_view local = fields[1];
        std::string_view remote = fields[2];
        if (!prefix.empty()) {
            if (upper(local.substr(0, prefix.size())) != prefix ||
                upper(remote.substr(0, prefix.size())) != prefix)
                continue;
            local.remove_prefix(prefix.size());
            remote.remove_prefix(prefix.size());
        }
        const auto found = wanted.find(upper(local) + " " + upper(remote));
        if (found == wanted.end())
            continue;
        const unsigned long inode = std::strtoul(std::string(fields[9]).c_str(), nullptr, 10);
        for (const std::size_t i : found->second)
            if (inodes[i] == 0)
                inodes[i] = inode;
    }
}

// The inode of each connection's client socket; 0 when it is not in the
// tables (or has no socket any more).
std::vector<unsigned long> clientSocketInodes(const std::vector<TcpConnection> &connections) {
    std::vector<unsigned long> inodes(connections.size(), 0);
    WantedRows wanted;
    for (std::size_t i = 0; i < connections.size(); ++i) {
        const auto local = procEndpoint(connections[i].client);
        const auto remote = procEndpoint(connections[i].server);
        if (local && remote)
            wanted[*local + " " + *remote].push_back(i);
    }
    if (wanted.empty())
        return inodes;
    readTable("/proc/net/tcp", {}, wanted, inodes);
    // A dual-stack client socket shows its IPv4 ends as mapped addresses.
    if (std::find(inodes.begin(), inodes.end(), 0ul) != inodes.end())
        readTable("/proc/net/tcp6", "0000000000000000FFFF0000", wanted, inodes);
    return inodes;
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

// The wanted connections, by the inode of their client socket.
using WantedSockets = std::unordered_map<unsigned long, std::vector<std::size_t>>;

// The wanted connections that one process holds, each with whether a
// descriptor of it would survive an exec; empty when it holds none (or its
// descriptors cannot be read).
std::map<std::size_t, bool> heldBy(const std::string &pidText, const WantedSockets &wanted) {
    std::map<std::size_t, bool> held;
    const std::string base = "/proc/" + pidText;
    DIR *fds = ::opendir((base + "/fd").c_str());
    if (!fds)
        return held;
    constexpr std::string_view socketPrefix = "socket:[";
    while (dirent *fd = ::readdir(fds)) {
        if (fd->d_name[0] == '.')
            continue;
        const auto link = readLink(base + "/fd/" + fd->d_name);
        if (!link || link->rfind(socketPrefix, 0) != 0)
            continue;
        const auto found =
            wanted.find(std::strtoul(link->c_str() + socketPrefix.size(), nullptr, 10));
        if (found == wanted.end())
            continue;
        // One descriptor that an exec would keep is enough.
        const bool kept = !closesOnExec(base + "/fdinfo/" + fd->d_name);
        for (const std::size_t i : found->second)
            held[i] = held[i] || kept;
    }
    ::closedir(fds);
    return held;
}

WantedSockets wantedSockets(const std::vector<unsigned long> &inodes) {
    WantedSockets wanted;
    for (std::size_t i = 0; i < inodes.size(); ++i)
        if (inodes[i] != 0)
            wanted[inodes[i]].push_back(i);
    return wanted;
}

} // namespace

std::vector<std::optional<std::vector<ConnectionHolder>>>
connectionHoldersOfEach(const std::vector<TcpConnection> &connections) {
    std::vector<std::optional<std::vector<ConnectionHolder>>> holders(connections.size());
    const auto inodes = clientSocketInodes(connections);
    const WantedSockets wanted = wantedSockets(inodes);
    if (wanted.empty())
        return holders;
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return holders;
    for (std::size_t i = 0; i < inodes.size(); ++i)
        if (inodes[i] != 0)
            holders[i].emplace();
    while (dirent *entry = ::readdir(proc)) {
        const std::string_view name = entry->d_name;
        if (name.empty() || name.find_first_not_of("0123456789") != std::string_view::npos)
            continue;
        const auto held = heldBy(std::string(name), wanted);
        if (held.empty())
            continue;
        ConnectionHolder holder;
        holder.pid = static_cast<ProcessId>(std::strtoul(entry->d_name, nullptr, 10));
        holder.imagePath = processImagePath(holder.pid).value_or(std::string());
        for (const auto &[i, kept] : held) {
            holder.keptAcrossExec = kept;
            holders[i]->push_back(holder);
        }
    }
    ::closedir(proc);
    return holders;
}

bool processHoldsConnection(ProcessId pid, const TcpEndpoint &client, const TcpEndpoint &server) {
    const WantedSockets wanted = wantedSockets(clientSocketInodes({TcpConnection{client, server}}));
    return !wanted.empty() && !heldBy(std::to_string(pid), wanted).empty();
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
