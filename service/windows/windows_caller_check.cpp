// Finds the process behind a loopback connection through the system's table
// of TCP endpoints with their owning process ids.
#include "hub/caller_check.h"
#include "windows/windows_text.h"

// winsock2 before windows.h; iphlpapi for the TCP tables.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <iphlpapi.h>
#include <windows.h>

#include <vector>

namespace tw::service {
namespace {

// Gives the address in network byte order, the form the TCP table's rows use, so both compare as
// plain numbers. Text that isn't dotted IPv4 fails, and ownerOf then finds no owner.
bool ipv4(const std::string &text, DWORD &out) {
    in_addr addr{};
    if (inet_pton(AF_INET, text.c_str(), &addr) != 1)
        return false;
    out = addr.s_addr;
    return true;
}

// The first call returns the size with the terminator, the second the length without it: 9, then 8
// for C:\a.exe. A path that can't be resolved comes back unchanged.
std::wstring fullPath(const std::wstring &path) {
    DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return path;
    std::wstring out(size, L'\0');
    DWORD n = GetFullPathNameW(path.c_str(), size, out.data(), nullptr);
    out.resize(n);
    return out;
}

// Empty when the process can't be opened or its image can't be queried.
std::wstring processImage(DWORD pid) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process)
        return {};
    std::wstring path(32768, L'\0');
    // Goes in as the buffer's capacity and comes out as the path's length in characters.
    DWORD size = DWORD(path.size());
    BOOL ok = QueryFullProcessImageNameW(process, 0, path.data(), &size);
    CloseHandle(process);
    if (!ok)
        return {};
    path.resize(size);
    return path;
}

// Returns 0 when no owner was found.
DWORD ownerOf(const PeerAddress &peer) {
    DWORD callerAddress = 0, serverAddress = 0;
    if (!ipv4(peer.remoteAddress, callerAddress) || !ipv4(peer.localAddress, serverAddress))
        return 0;
    std::vector<char> buffer;
    DWORD size = 0;
    DWORD rc = ERROR_INSUFFICIENT_BUFFER;
    // The table can grow between two calls, so each retry uses the size the last call asked for,
    // five attempts at most.
    for (int attempt = 0; attempt < 5 && rc == ERROR_INSUFFICIENT_BUFFER; ++attempt) {
        buffer.resize(size ? size : sizeof(MIB_TCPTABLE_OWNER_PID));
        size = DWORD(buffer.size());
        rc = GetExtendedTcpTable(buffer.data(), &size, FALSE, AF_INET,
                                 TCP_TABLE_OWNER_PID_CONNECTIONS, 0);
    }
    if (rc != NO_ERROR)
        return 0;
    const auto *table = reinterpret_cast<const MIB_TCPTABLE_OWNER_PID *>(buffer.data());
    for (DWORD i = 0; i < table->dwNumEntries; ++i) {
        const MIB_TCPROW_OWNER_PID &row = table->table[i];
        // The row wanted is the caller's own, so its local end is the peer's remote end. The
        // service's row for the same connection has the ends swapped and doesn't match. Ports are
        // kept in network byte order: 47890 (0xBB12) reads as 0x12BB until ntohs turns it round.
        if (row.dwLocalAddr == callerAddress &&
            ntohs(static_cast<u_short>(row.dwLocalPort)) == peer.remotePort &&
            row.dwRemoteAddr == serverAddress &&
            ntohs(static_cast<u_short>(row.dwRemotePort)) == peer.localPort)
            return row.dwOwningPid;
    }
    return 0;
}

} // namespace

std::string callerExecutable(const PeerAddress &peer) {
    DWORD pid = ownerOf(peer);
    if (pid == 0)
        return {};
    return utf8FromWide(processImage(pid));
}

CallerCheck makeSystemCallerCheck(const std::string &appPath) {
    // Resolved once and captured by value, while the caller's process is looked up anew on each
    // check.
    const std::wstring expected = fullPath(wideFromUtf8(appPath));
    return [expected](const PeerAddress &peer) {
        DWORD pid = ownerOf(peer);
        if (pid == 0)
            return false;
        std::wstring image = processImage(pid);
        // An empty image means the lookup failed and is refused before comparing. TRUE makes the
        // comparison ignore case.
        return !image.empty() &&
               CompareStringOrdinal(image.c_str(), int(image.size()), expected.c_str(),
                                    int(expected.size()), TRUE) == CSTR_EQUAL;
    };
}

} // namespace tw::service
