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
// manager under its own name for the length of one test.
class HelperServiceProgram : public ::testing::Test {
protected:
    void SetUp() override {
        if (!portIsFree(kListenPort))
            GTEST_SKIP() << "port 47890 is in use";
        const std::wstring name = wideFromUtf8(kServiceName);
        const std::wstring binary =
            wideFromUtf8(joinPath(fakeInstallFolder(), "TidewellHelperService.exe"));
        manager.value = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
        ASSERT_NE(manager.value, nullptr) << GetLastError();
        if (SC_HANDLE stale = OpenServiceW(manager.value, name.c_str(), SERVICE_ALL_ACCESS)) {
            DeleteService(stale);
            CloseServiceHandle(stale);
        }
        service.value = CreateServiceW(
            manager.value, name.c_str(), name.c_str(), SERVICE_ALL_ACCESS,
            SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_IGNORE,
            (L"\"" + binary + L"\"").c_str(), nullptr, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(service.value, nullptr) << GetLastError();
    }

    void TearDown() override {
        if (service.value)
            DeleteService(service.value);
    }

    // The manager refuses starts while another service is starting (wine's own
    // services right after the prefix starts), and a slow start may outlast its
    // patience and still come up.
    void start() {
        DWORD startError = 0;
        ASSERT_TRUE(waitUntil([&] {
            if (StartServiceW(service.value, 0, nullptr))
                return true;
            startError = GetLastError();
            return startError != ERROR_SERVICE_DATABASE_LOCKED;
        }));
        if (startError != 0 && startError != ERROR_SERVICE_DATABASE_LOCKED) {
            ASSERT_EQ(startError, DWORD(ERROR_SERVICE_REQUEST_TIMEOUT));
        }
    }

    bool query(SERVICE_STATUS_PROCESS &status) {
        DWORD needed = 0;
        return QueryServiceStatusEx(service.value, SC_STATUS_PROCESS_INFO,
                                    reinterpret_cast<BYTE *>(&status), sizeof status, &needed);
    }

    ServiceHandle manager;
    ServiceHandle service;
};

TEST_F(HelperServiceProgram, RunsUnderTheServiceManagerAndEndsItsEngineOnStop) {
    ASSERT_NO_FATAL_FAILURE(start());
    SERVICE_STATUS_PROCESS status{};
    ASSERT_TRUE(
        waitUntil([&] { return query(status) && status.dwCurrentState == SERVICE_RUNNING; }));
    EXPECT_EQ(status.dwServiceType & SERVICE_WIN32_OWN_PROCESS, DWORD(SERVICE_WIN32_OWN_PROCESS));
    EXPECT_EQ(status.dwControlsAccepted, DWORD(SERVICE_ACCEPT_STOP));
    HANDLE serviceProcess =
        OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, status.dwProcessId);
    ASSERT_NE(serviceProcess, nullptr);

    ASSERT_TRUE(waitUntil(pingAnswers));
    SERVICE_STATUS interrogated{};
    EXPECT_TRUE(ControlService(service.value, SERVICE_CONTROL_INTERROGATE, &interrogated));
    EXPECT_EQ(interrogated.dwCurrentState, DWORD(SERVICE_RUNNING));

    EXPECT_EQ(appRequest("/start 7890"), "200\n");
    EXPECT_TRUE(waitUntil(
        [] { return appRequest("/logs").find("started argc=2 arg=7890") != std::string::npos; }));
    DWORD enginePid = 0;
    ASSERT_TRUE(waitUntil([&] { return (enginePid = childEngine(status.dwProcessId)) != 0; }));
    HANDLE engine = OpenProcess(SYNCHRONIZE, FALSE, enginePid);
    ASSERT_NE(engine, nullptr);

    SERVICE_STATUS stopped{};
    ControlService(service.value, SERVICE_CONTROL_STOP, &stopped); // the process just ends
    EXPECT_EQ(WaitForSingleObject(serviceProcess, 20000), WAIT_OBJECT_0);
    DWORD code = 99;
    GetExitCodeProcess(serviceProcess, &code);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(WaitForSingleObject(engine, 20000), WAIT_OBJECT_0);
    CloseHandle(engine);
    CloseHandle(serviceProcess);
    EXPECT_FALSE(pingAnswers());
}

TEST_F(HelperServiceProgram, EndsWhenItsPortIsTaken) {
    PortHolder taken(kListenPort);
    ASSERT_TRUE(taken.held());
    ASSERT_NO_FATAL_FAILURE(start());
    // It reports running before it binds, then its process ends with code 1.
    SERVICE_STATUS_PROCESS status{};
    ASSERT_TRUE(waitUntil([&] { return query(status) && status.dwProcessId != 0; }));
    HANDLE process =
        OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, status.dwProcessId);
    if (process) { // otherwise it has ended already
        EXPECT_EQ(WaitForSingleObject(process, 20000), WAIT_OBJECT_0);
        DWORD code = 0;
        GetExitCodeProcess(process, &code);
        EXPECT_EQ(code, 1u);
        CloseHandle(process);
    }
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

TEST(HelperServiceProgram, RunsInTheForegroundAndEndsItsEngineOnSigterm) {
    if (!portIsFree(kListenPort))
        GTEST_SKIP() << "port 47890 is in use";
    const std::string binary = joinPath(fakeInstallFolder(), "TidewellHelperService");
    const std::string log = joinPath(ownExecutableFolder(), "service_program_test.stderr");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string program = binary;
    char *argv[] = {program.data(), nullptr};
    pid_t service = 0;
    ASSERT_EQ(posix_spawn(&service, binary.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    struct Reap {
        pid_t pid;
        bool done = false;
        ~Reap() {
            if (!done) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        }
    } reap{service};

    ASSERT_TRUE(waitUntil(pingAnswers));
    EXPECT_EQ(appRequest("/start 7890"), "200\n");
    EXPECT_TRUE(waitUntil(
        [] { return appRequest("/logs").find("started argc=2 arg=7890") != std::string::npos; }));
    pid_t engine = 0;
    ASSERT_TRUE(waitUntil([&] { return (engine = childEngine(service)) != 0; }));

    ASSERT_EQ(::kill(service, SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(service, &status, 0), service);
    reap.done = true;
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(waitUntil([&] { return processGone(engine); }));
    EXPECT_FALSE(pingAnswers());
}

TEST(HelperServiceProgram, EndsWithAnErrorLineWhenItsPortIsTaken) {
    PortHolder taken(kListenPort);
    if (!taken.held())
        GTEST_SKIP() << "port 47890 is in use";
    const std::string binary = joinPath(fakeInstallFolder(), "TidewellHelperService");
    const std::string log = joinPath(ownExecutableFolder(), "service_program_test_busy.stderr");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string program = binary;
    char *argv[] = {program.data(), nullptr};
    pid_t service = 0;
    ASSERT_EQ(posix_spawn(&service, binary.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ASSERT_EQ(::waitpid(service, &status, 0), service);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "error binding to 127.0.0.1:47890: Address already in use (os error 98)\n");
}

#endif

} // namespace
