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

#include <map>
#include <tuple>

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

// The owner of each connection's client socket: the process that created it;
// none when the connection is not in the table.
std::vector<std::optional<ProcessId>> ownersOf(const std::vector<TcpConnection> &connections) {
    std::vector<std::optional<ProcessId>> owners(connections.size());
    // The client's row has its own end as the local one.
    std::map<std::tuple<DWORD, std::uint16_t, DWORD, std::uint16_t>, std::vector<std::size_t>>
        wanted;
    for (std::size_t i = 0; i < connections.size(); ++i) {
        const auto clientAddress = ipv4(connections[i].client.address);
        const auto serverAddress = ipv4(connections[i].server.address);
        if (clientAddress && serverAddress)
            wanted[{*clientAddress, connections[i].client.port, *serverAddress,
                    connections[i].server.port}]
                .push_back(i);
    }
    if (wanted.empty())
        return owners;
    const auto buffer = tcpTable();
    if (buffer.empty())
        return owners;
    const auto *table = reinterpret_cast<const MIB_TCPTABLE_OWNER_PID *>(buffer.data());
    for (DWORD i = 0; i < table->dwNumEntries; ++i) {
        const MIB_TCPROW_OWNER_PID &row = table->table[i];
        const auto found = wanted.find(
            {row.dwLocalAddr, portOf(row.dwLocalPort), row.dwRemoteAddr, portOf(row.dwRemotePort)});
        if (found == wanted.end())
            continue;
        for (const std::size_t index : found->second)
            owners[index] = row.dwOwningPid;
    }
    return owners;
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

std::vector<std::optional<std::vector<ConnectionHolder>>>
connectionHoldersOfEach(const std::vector<TcpConnection> &connections) {
    std::vector<std::optional<std::vector<ConnectionHolder>>> holders(connections.size());
    std::map<ProcessId, std::string> images;
    const auto owners = ownersOf(connections);
    for (std::size_t i = 0; i < owners.size(); ++i) {
        if (!owners[i])
            continue;
        auto image = images.find(*owners[i]);
        if (image == images.end())
            image = images.emplace(*owners[i], processImagePath(*owners[i]).value_or(std::string()))
                        .first;
        ConnectionHolder holder;
        holder.pid = *owners[i];
        holder.imagePath = image->second;
        holders[i] = std::vector<ConnectionHolder>{holder};
    }
    return holders;
}

bool processHoldsConnection(ProcessId pid, const TcpEndpoint &client, const TcpEndpoint &server) {
    return ownersOf({TcpConnection{client, server}}).front() == pid;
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
