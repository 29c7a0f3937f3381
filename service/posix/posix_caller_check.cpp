// Finds the process behind a loopback connection through /proc: the caller's
// socket in /proc/net/tcp (or tcp6 for an IPv4-mapped socket) gives its inode,
// the process holding that inode among its descriptors is the caller.
#include "hub/caller_check.h"

#include <arpa/inet.h>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace tw::service {
namespace {

// Address and port as /proc/net/tcp prints them ("0100007F:1F90").
bool procEndpoint(const std::string &address, int port, std::string &out) {
    in_addr addr{};
    // Accepts dotted IPv4 only; for other text, such as "::1", the lookup ends without a caller.
    if (inet_pton(AF_INET, address.c_str(), &addr) != 1)
        return false;
    char text[32];
    std::snprintf(text, sizeof text, "%08X:%04X", static_cast<unsigned>(addr.s_addr),
                  static_cast<unsigned>(port));
    out = text;
    return true;
}

std::string upper(std::string s) {
    for (char &c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// tcp6 prints an IPv4-mapped address as 24 fixed digits and the IPv4 word.
std::string asMapped(const std::string &v4endpoint) {
    return "0000000000000000FFFF0000" + v4endpoint;
}

// Returns the tenth column of the first row whose two endpoints match, or an empty string when no
// row does or the table cannot be opened.
std::string findInode(const std::string &table, const std::string &local,
                      const std::string &remote) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line); // header
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string slot, localField, remoteField, state, queues, timer, retransmits, uid, timeout,
            inode;
        fields >> slot >> localField >> remoteField >> state >> queues >> timer >> retransmits >>
            uid >> timeout >> inode;
        if (upper(localField) == local && upper(remoteField) == remote)
            return inode;
    }
    return {};
}

std::string readLink(const std::string &path) {
    char buffer[PATH_MAX];
    // readlink writes no terminating nul, so the string is built from the returned length.
    ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, size_t(n)) : std::string();
}

// Walks the numeric folders of /proc until a descriptor links to the wanted socket. Processes
// whose descriptors cannot be listed are skipped. The result is empty if no holder is found or its
// exe link cannot be read.
std::string ownerExecutable(const std::string &inode) {
    const std::string wanted = "socket:[" + inode + "]";
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return {};
    std::string result;
    while (dirent *entry = ::readdir(proc)) {
        if (!std::isdigit(static_cast<unsigned char>(entry->d_name[0])))
            continue;
        const std::string base = std::string("/proc/") + entry->d_name;
        DIR *fds = ::opendir((base + "/fd").c_str());
        if (!fds)
            continue;
        bool found = false;
        while (dirent *fd = ::readdir(fds)) {
            if (fd->d_name[0] == '.')
                continue;
            if (readLink(base + "/fd/" + fd->d_name) == wanted) {
                found = true;
                break;
            }
        }
        ::closedir(fds);
        if (found) {
            result = readLink(base + "/exe");
            break;
        }
    }
    ::closedir(proc);
    return result;
}

} // namespace

std::string callerExecutable(const PeerAddress &peer) {
    std::string local, remote;
    // The ends are swapped on purpose: the row wanted is the caller's own socket, whose local end
    // is the server's remote end. With a caller on port 50000 and the server on 8080, that row has
    // 50000 as local; the server's own row has it as remote.
    if (!procEndpoint(peer.remoteAddress, peer.remotePort, local) ||
        !procEndpoint(peer.localAddress, peer.localPort, remote))
        return {};
    std::string inode = findInode("/proc/net/tcp", local, remote);
    if (inode.empty())
        inode = findInode("/proc/net/tcp6", asMapped(local), asMapped(remote));
    // Rows for sockets that no process holds any more, such as those in TIME_WAIT, show inode 0.
    if (inode.empty() || inode == "0")
        return {};
    return ownerExecutable(inode);
}

CallerCheck makeSystemCallerCheck(const std::string &appPath) {
    char resolved[PATH_MAX];
    // The exe link names the resolved file, so symbolic links in the expected path must be
    // resolved too. This happens once, when the check is made; an unresolvable path is used as
    // given.
    std::string expected = ::realpath(appPath.c_str(), resolved) ? std::string(resolved) : appPath;
    return [expected](const PeerAddress &peer) {
        std::string executable = callerExecutable(peer);
        // A caller that could not be identified is refused even if the expected path is empty.
        return !executable.empty() && executable == expected;
    };
}

} // namespace tw::service
