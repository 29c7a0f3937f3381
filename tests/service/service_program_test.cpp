// The real TidewellHelperService program end to end on its fixed port 47890:
// on Windows installed and controlled through the service control manager
// (under wine), on Linux run in the foreground and ended with SIGTERM. The
// fake app starts the fake engine through it; ending the service ends the
// engine. Skipped when something else holds the port.
#include "run_program.h"
#include "test_paths.h"
#include "wait_until.h"

#include "hub/service_constants.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <optional>

#ifdef _WIN32
#include <windows.h>

#include <tlhelp32.h>

#include "windows/windows_text.h"
#else
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char **environ;
#endif

using namespace tw::service;
using namespace tw::service::test;

namespace {

// A listening socket on the port, or none when the port is taken.
class PortHolder {
public:
    explicit PortHolder(int port) {
        m_sock = ::socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
#ifdef _WIN32
        setsockopt(m_sock, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char *>(&yes),
                   sizeof yes);
#else
        setsockopt(m_sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
#endif
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_held = ::bind(m_sock, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0 &&
                 ::listen(m_sock, 4) == 0;
    }
    ~PortHolder() {
        release();
    }
    bool held() const {
        return m_held;
    }
    void release() {
        if (m_sock == INVALID_SOCKET)
            return;
#ifdef _WIN32
        closesocket(m_sock);
#else
        ::close(m_sock);
#endif
        m_sock = INVALID_SOCKET;
    }

private:
    socket_t m_sock = INVALID_SOCKET;
    bool m_held = false;
};

bool portIsFree(int port) {
    return PortHolder(port).held();
}

std::string appRequest(const std::string &arguments) {
    return runAndRead("\"" + fakeAppPath() + "\" " + std::to_string(kListenPort) + " " + arguments);
}

bool pingAnswers() {
    httplib::Client client(kListenAddress, kListenPort);
    client.set_connection_timeout(1, 0);
    auto r = client.Get("/ping");
    return r && r->status == 200 && r->body == kPingVersionTag;
}

#ifdef _WIN32

// The engine the service started: a child of the service process.
DWORD childEngine(DWORD servicePid) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    DWORD found = 0;
    for (BOOL ok = Process32FirstW(snapshot, &entry); ok; ok = Process32NextW(snapshot, &entry)) {
        if (entry.th32ParentProcessID == servicePid &&
            _wcsicmp(entry.szExeFile, wideFromUtf8(kEngineFileName).c_str()) == 0)
            found = entry.th32ProcessID;
    }
    CloseHandle(snapshot);
    return found;
}

struct ServiceHandle {
    SC_HANDLE value = nullptr;
    ~ServiceHandle() {
        if (value)
            CloseServiceHandle(value);
    }
};

// The service program in the fake install, registered with the service
// manager under its own name for the length of one case and started by it.
class ServiceProgram {
public:
    ~ServiceProgram() {
        if (m_process)
            CloseHandle(m_process);
        if (m_service.value)
            DeleteService(m_service.value);
    }

    void start() {
        const std::wstring name = wideFromUtf8(kServiceName);
        const std::wstring binary =
            wideFromUtf8(joinPath(fakeInstallFolder(), "TidewellHelperService.exe"));
        m_manager.value = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
        ASSERT_NE(m_manager.value, nullptr) << GetLastError();
        if (SC_HANDLE stale = OpenServiceW(m_manager.value, name.c_str(), SERVICE_ALL_ACCESS)) {
            DeleteService(stale);
            CloseServiceHandle(stale);
        }
        m_service.value = CreateServiceW(
            m_manager.value, name.c_str(), name.c_str(), SERVICE_ALL_ACCESS,
            SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_IGNORE,
            (L"\"" + binary + L"\"").c_str(), nullptr, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_service.value, nullptr) << GetLastError();
        // The manager refuses starts while another service is starting (wine's
        // own services right after the prefix starts), and a slow start may
        // outlast its patience and still come up.
        DWORD startError = 0;
        ASSERT_TRUE(waitUntil([&] {
            if (StartServiceW(m_service.value, 0, nullptr))
                return true;
            startError = GetLastError();
            return startError != ERROR_SERVICE_DATABASE_LOCKED;
        }));
        if (startError != 0 && startError != ERROR_SERVICE_DATABASE_LOCKED) {
            ASSERT_EQ(startError, DWORD(ERROR_SERVICE_REQUEST_TIMEOUT));
        }
        // It reports running before it binds its port.
        SERVICE_STATUS_PROCESS status{};
        ASSERT_TRUE(waitUntil([&] { return query(status) && status.dwProcessId != 0; }));
        m_pid = status.dwProcessId;
        // Null when it has ended already.
        m_process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, m_pid);
    }

    // Running under the manager as its own process, taking only Stop.
    void expectServing() {
        SERVICE_STATUS_PROCESS status{};
        ASSERT_TRUE(
            waitUntil([&] { return query(status) && status.dwCurrentState == SERVICE_RUNNING; }));
        EXPECT_EQ(status.dwServiceType & SERVICE_WIN32_OWN_PROCESS,
                  DWORD(SERVICE_WIN32_OWN_PROCESS));
        EXPECT_EQ(status.dwControlsAccepted, DWORD(SERVICE_ACCEPT_STOP));
        ASSERT_NE(m_process, nullptr);
        ASSERT_TRUE(waitUntil(pingAnswers));
        SERVICE_STATUS interrogated{};
        EXPECT_TRUE(ControlService(m_service.value, SERVICE_CONTROL_INTERROGATE, &interrogated));
        EXPECT_EQ(interrogated.dwCurrentState, DWORD(SERVICE_RUNNING));
    }

    DWORD engine() const { return childEngine(m_pid); }

    void stop() {
        SERVICE_STATUS stopped{};
        ControlService(m_service.value, SERVICE_CONTROL_STOP, &stopped); // the process just ends
    }

    // The exit code; none when the process had ended before it could be watched.
    std::optional<int> exitCode() {
        if (!m_process)
            return std::nullopt;
        EXPECT_EQ(WaitForSingleObject(m_process, 20000), WAIT_OBJECT_0);
        DWORD code = 99;
        GetExitCodeProcess(m_process, &code);
        return int(code);
    }

    // What it wrote to its error output: a service has none.
    std::optional<std::string> errorOutput() const { return std::nullopt; }

private:
    bool query(SERVICE_STATUS_PROCESS &status) {
        DWORD needed = 0;
        return QueryServiceStatusEx(m_service.value, SC_STATUS_PROCESS_INFO,
                                    reinterpret_cast<BYTE *>(&status), sizeof status, &needed);
    }

    ServiceHandle m_manager;
    ServiceHandle m_service;
    DWORD m_pid = 0;
    HANDLE m_process = nullptr;
};

bool engineGone(DWORD pid) {
    HANDLE engine = OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (!engine)
        return true;
    const bool ended = WaitForSingleObject(engine, 20000) == WAIT_OBJECT_0;
    CloseHandle(engine);
    return ended;
}

#else

int parentOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    size_t close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    char state;
    int parent = -1;
    std::sscanf(text.c_str() + close + 1, " %c %d", &state, &parent);
    return parent;
}

pid_t childEngine(pid_t service) {
    for (const auto &entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        pid_t pid = std::stoi(name);
        if (parentOf(pid) != service)
            continue;
        std::error_code ec;
        auto exe = std::filesystem::read_symlink(entry.path() / "exe", ec);
        if (!ec && exe.filename() == kEngineFileName)
            return pid;
    }
    return 0;
}

bool processGone(pid_t pid) {
    // Gone, or a zombie waiting for its new parent to reap it.
    if (::kill(pid, 0) != 0)
        return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    size_t close = text.rfind(')');
    return close != std::string::npos && text.size() > close + 2 && text[close + 2] == 'Z';
}

// The service program in the fake install, run in the foreground with its
// error output in a file beside this test.
class ServiceProgram {
public:
    ~ServiceProgram() {
        if (m_pid != 0 && !m_reaped) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    void start() {
        const std::string binary = joinPath(fakeInstallFolder(), "TidewellHelperService");
        m_log = joinPath(ownExecutableFolder(), "service_program_test.stderr");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, m_log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        std::string program = binary;
        char *argv[] = {program.data(), nullptr};
        const int spawned = posix_spawn(&m_pid, binary.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ASSERT_EQ(spawned, 0);
    }

    void expectServing() { ASSERT_TRUE(waitUntil(pingAnswers)); }

    pid_t engine() const { return childEngine(m_pid); }

    void stop() { ASSERT_EQ(::kill(m_pid, SIGTERM), 0); }

    std::optional<int> exitCode() {
        int status = 0;
        EXPECT_EQ(::waitpid(m_pid, &status, 0), m_pid);
        m_reaped = true;
        EXPECT_TRUE(WIFEXITED(status));
        return WEXITSTATUS(status);
    }

    std::optional<std::string> errorOutput() const {
        std::ifstream in(m_log);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

private:
    pid_t m_pid = 0;
    bool m_reaped = false;
    std::string m_log;
};

bool engineGone(pid_t pid) {
    return waitUntil([&] { return processGone(pid); });
}

#endif

// Started as the system starts it, the service serves the app and its engine
// ends with it; with its port taken it ends at once with code 1 and a line
// that says why.
TEST(HelperServiceProgram, ServesOrEndsAtOnceWhenItsPortIsTaken) {
    struct Case {
        const char *name;
        bool portTaken;
        int exitCode;
        // The error output where the system keeps one; null: not looked at.
        const char *errorOutput;
    };
    const Case cases[] = {
        {"serves, and ends its engine on stop", false, 0, nullptr},
        {"its port taken", true, 1,
         "error binding to 127.0.0.1:47890: Address already in use (os error 98)\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<PortHolder> taken;
        if (c.portTaken)
            taken.emplace(kListenPort);
        if (c.portTaken ? !taken->held() : !portIsFree(kListenPort))
            GTEST_SKIP() << "port 47890 is in use";
        ServiceProgram program;
        ASSERT_NO_FATAL_FAILURE(program.start());
        if (!c.portTaken) {
            ASSERT_NO_FATAL_FAILURE(program.expectServing());
            EXPECT_EQ(appRequest("/start 7890"), "200\n");
            EXPECT_TRUE(waitUntil([] {
                return appRequest("/logs").find("started argc=2 arg=7890") != std::string::npos;
            }));
            auto engine = program.engine();
            ASSERT_TRUE(waitUntil([&] { return (engine = program.engine()) != 0; }));
            ASSERT_NO_FATAL_FAILURE(program.stop());
            EXPECT_EQ(program.exitCode().value_or(c.exitCode), c.exitCode);
            EXPECT_TRUE(engineGone(engine));
            EXPECT_FALSE(pingAnswers());
        } else {
            EXPECT_EQ(program.exitCode().value_or(c.exitCode), c.exitCode);
        }
        const std::optional<std::string> output = program.errorOutput();
        if (c.errorOutput && output) {
            EXPECT_EQ(*output, c.errorOutput);
        }
    }
}

} // namespace
