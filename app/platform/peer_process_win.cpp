// Windows: the TCP table names the process that owns each connection's socket,
// that is the process that created it. Handing the socket on (inheritance,
// duplication) never changes that owner, and a process cannot start running
// another program in place (there is no exec), so the owner's executable is
// the program that made the connection.
#include "platform/peer_process.h"

#include "platform/win_text.h"

// winsock2 before windows.h; iphlpapi for the TCP tables.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

#include <iphlpapi.h>

namespace tw::platform {
namespace {

std::optional<DWORD> ipv4(const std::string &text) {
    std::string_view address = text;
    if (address.rfind("::ffff:", 0) == 0)
        address.remove_prefix(7);
    in_addr addr{};
    if (inet_pton(AF_INET, std::string(address).c_str(), &addr) != 1)
        return std::nullopt;
    return addr.s_addr;
}

std::uint16_t portOf(DWORD raw) {
    return ntohs(static_cast<u_short>(raw & 0xFFFF));
}

std::vector<unsigned char> tcpTable() {
    std::vector<unsigned char> buffer;
    DWORD size = 0;
    for (int attempt = 0; attempt < 4; ++attempt) {
        const DWORD rc = GetExtendedTcpTable(buffer.empty() ? nullptr : buffer.data(), &size, FALSE,
                                             AF_INET, TCP_TABLE_OWNER_PID_CONNECTIONS, 0);
        if (rc == NO_ERROR)
            return buffer;
        if (rc != ERROR_INSUFFICIENT_BUFFER)
            return {};
        buffer.resize(size + 1024);
        size = static_cast<DWORD>(buffer.size());
    }
    return {};
}

std::optional<ProcessId> ownerOf(const TcpEndpoint &client, const TcpEndpoint &server) {
    const auto clientAddress = ipv4(client.address);
    const auto serverAddress = ipv4(server.address);
    if (!clientAddress || !serverAddress)
        return std::nullopt;
    const auto buffer = tcpTable();
    if (buffer.empty())
        return std::nullopt;
    const auto *table = reinterpret_cast<const MIB_TCPTABLE_OWNER_PID *>(buffer.data());
    for (DWORD i = 0; i < table->dwNumEntries; ++i) {
        const MIB_TCPROW_OWNER_PID &row = table->table[i];
        // The client's row: its own end is local.
        if (row.dwLocalAddr == *clientAddress && portOf(row.dwLocalPort) == client.port &&
            row.dwRemoteAddr == *serverAddress && portOf(row.dwRemotePort) == server.port)
            return row.dwOwningPid;
    }
    return std::nullopt;
}

std::wstring fullPath(const std::wstring &path) {
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return path;
    std::wstring full(size, L'\0');
    full.resize(GetFullPathNameW(path.c_str(), size, full.data(), nullptr));
    // Short 8.3 names of an existing file become their long form.
    const DWORD longSize = GetLongPathNameW(full.c_str(), nullptr, 0);
    if (longSize == 0)
        return full;
    std::wstring longPath(longSize, L'\0');
    longPath.resize(GetLongPathNameW(full.c_str(), longPath.data(), longSize));
    return longPath;
}

} // namespace

std::optional<std::vector<ConnectionHolder>> connectionHolders(const TcpEndpoint &client,
                                                               const TcpEndpoint &server) {
    const auto owner = ownerOf(client, server);
    if (!owner)
        return std::nullopt;
    ConnectionHolder holder;
    holder.pid = *owner;
    holder.imagePath = processImagePath(*owner).value_or(std::string());
    return std::vector<ConnectionHolder>{holder};
}

bool processHoldsConnection(ProcessId pid, const TcpEndpoint &client, const TcpEndpoint &server) {
    return ownerOf(client, server) == pid;
}

std::optional<std::string> processImagePath(ProcessId pid) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process)
        return std::nullopt;
    std::wstring buffer(32768, L'\0');
    DWORD size = static_cast<DWORD>(buffer.size());
    const BOOL ok = QueryFullProcessImageNameW(process, 0, buffer.data(), &size);
    CloseHandle(process);
    if (!ok)
        return std::nullopt;
    buffer.resize(size);
    return toUtf8(buffer);
}

bool sameExecutablePath(const std::string &a, const std::string &b) {
    if (a.empty() || b.empty())
        return false;
    const std::wstring left = fullPath(toWide(a));
    const std::wstring right = fullPath(toWide(b));
    return CompareStringOrdinal(left.c_str(), static_cast<int>(left.size()), right.c_str(),
                                static_cast<int>(right.size()), TRUE) == CSTR_EQUAL;
}

} // namespace tw::platform
