#include "platform/process_info.h"

#include "platform/win_text.h"

// winsock2 before windows.h; iphlpapi for the TCP tables.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

#include <iphlpapi.h>

#include <vector>

namespace tw::platform {

namespace {

std::uint16_t portOf(DWORD raw) {
    return ntohs(static_cast<u_short>(raw & 0xFFFF));
}

bool loopbackV4(DWORD addr) {
    return (ntohl(addr) >> 24) == 127;
}

bool loopbackV6(const UCHAR *addr) {
    static const UCHAR one[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    if (memcmp(addr, one, 16) == 0)
        return true;
    static const UCHAR mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    return memcmp(addr, mapped, 12) == 0 && addr[12] == 127;
}

template <typename Table> std::vector<unsigned char> tcpTable(ULONG family) {
    std::vector<unsigned char> buffer;
    DWORD size = 0;
    for (int attempt = 0; attempt < 4; ++attempt) {
        const DWORD rc = GetExtendedTcpTable(buffer.empty() ? nullptr : buffer.data(), &size, FALSE,
                                             family, TCP_TABLE_OWNER_PID_CONNECTIONS, 0);
        if (rc == NO_ERROR)
            return buffer;
        if (rc != ERROR_INSUFFICIENT_BUFFER)
            return {};
        buffer.resize(size + 1024);
        size = static_cast<DWORD>(buffer.size());
    }
    return {};
}

} // namespace

ProcessId currentProcessId() {
    return GetCurrentProcessId();
}

std::optional<std::uint32_t> processSessionId(ProcessId pid) {
    DWORD session = 0;
    if (!ProcessIdToSessionId(pid, &session))
        return std::nullopt;
    return session;
}

std::optional<std::uint32_t> currentSessionId() {
    return processSessionId(GetCurrentProcessId());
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

std::optional<ProcessId> tcpPeerOwnerPid(std::uint16_t peerPort, std::uint16_t localPort) {
    const auto v4 = tcpTable<MIB_TCPTABLE_OWNER_PID>(AF_INET);
    if (!v4.empty()) {
        const auto *table = reinterpret_cast<const MIB_TCPTABLE_OWNER_PID *>(v4.data());
        for (DWORD i = 0; i < table->dwNumEntries; ++i) {
            const auto &row = table->table[i];
            if (portOf(row.dwLocalPort) == peerPort && portOf(row.dwRemotePort) == localPort &&
                loopbackV4(row.dwLocalAddr) && loopbackV4(row.dwRemoteAddr))
                return row.dwOwningPid;
        }
    }
    const auto v6 = tcpTable<MIB_TCP6TABLE_OWNER_PID>(AF_INET6);
    if (!v6.empty()) {
        const auto *table = reinterpret_cast<const MIB_TCP6TABLE_OWNER_PID *>(v6.data());
        for (DWORD i = 0; i < table->dwNumEntries; ++i) {
            const auto &row = table->table[i];
            if (portOf(row.dwLocalPort) == peerPort && portOf(row.dwRemotePort) == localPort &&
                loopbackV6(row.ucLocalAddr) && loopbackV6(row.ucRemoteAddr))
                return row.dwOwningPid;
        }
    }
    return std::nullopt;
}

bool bindChildToProcessLifetime(ProcessId child) {
    // One job for the life of the process; its handle closes when the process
    // ends, and the job then ends every process in it.
    static HANDLE job = [] {
        HANDLE h = CreateJobObjectW(nullptr, nullptr);
        if (h) {
            JOBOBJECT_EXTENDED_LIMIT_INFORMATION info{};
            info.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
            if (!SetInformationJobObject(h, JobObjectExtendedLimitInformation, &info,
                                         sizeof(info))) {
                CloseHandle(h);
                h = nullptr;
            }
        }
        return h;
    }();
    if (!job)
        return false;
    HANDLE process = OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, child);
    if (!process)
        return false;
    const BOOL ok = AssignProcessToJobObject(job, process);
    CloseHandle(process);
    return ok != FALSE;
}

} // namespace tw::platform
