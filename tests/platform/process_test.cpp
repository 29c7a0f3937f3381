/*
 * Checks the file lock and the process queries against real second processes, started through the
 * shell from a probe program whose exit code carries the answer back. For the lock, this process
 * holds the file while the probe tries to take it. For connections, the probe runs on a thread and
 * connects to a listener here, and it lives until the accepted socket is closed, so the queries
 * come before that close. On Windows the probe also starts a child and leaves its id in a file,
 * which shows whether the child outlives its parent.
 */
#include "platform/file_lock.h"
#include "platform/process_info.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

using namespace tw::platform;
namespace fs = std::filesystem;

namespace {

// The probe lies beside this test program.
fs::path probePath() {
    const auto self = processImagePath(currentProcessId());
    EXPECT_TRUE(self.has_value());
#ifdef _WIN32
    return fs::u8path(*self).parent_path() / "tw_platform_probe.exe";
#else
    return fs::u8path(*self).parent_path() / "tw_platform_probe";
#endif
}

// Blocks until the probe ends and returns its exit code. Only the program path is quoted here, so
// callers quote paths inside `args` themselves.
int runProbe(const std::string &args) {
    const std::string command = "\"" + probePath().string() + "\" " + args;
#ifdef _WIN32
    // cmd strips the outer quotes of a line that starts with one.
    return std::system(("\"" + command + "\"").c_str());
#else
    const int status = std::system(command.c_str());
    // The shell call returns a wait status, not the exit code: exit 3 arrives as 768 on Linux and
    // is unpacked to 3. A shell ended by a signal gives -1, which no test expects.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

// The process id in the folder name keeps parallel test runs apart. The folder is created, the
// file is not.
fs::path tempFile(const std::string &name) {
    const auto dir =
        fs::temp_directory_path() / ("tw_platform_" + std::to_string(currentProcessId()));
    fs::create_directories(dir);
    return dir / name;
}

} // namespace

TEST(FileLock, SecondProcessIsRefusedWhileHeld) {
    ASSERT_TRUE(fs::exists(probePath()));
    const auto path = tempFile("Tidewell.lock");
    {
        // Old content makes the later size check meaningful: a new file would be empty anyway.
        FILE *f = std::fopen(path.string().c_str(), "w");
        std::fputs("left over", f);
        std::fclose(f);
    }
    {
        // The inner scope matters: the lock must be destroyed before the probe tries a second
        // time.
        FileLock lock;
        const Result<> locked = lock.acquire(path.string());
        ASSERT_TRUE(locked) << locked.error();
        EXPECT_TRUE(lock.held());
        EXPECT_EQ(fs::file_size(path), 0u); // emptied once held
        EXPECT_EQ(runProbe("lock \"" + path.string() + "\""), 3);
    }
    // Released with its holder: the next process gets it.
    EXPECT_EQ(runProbe("lock \"" + path.string() + "\""), 0);
}

TEST(FileLock, MissingFolderFails) {
    FileLock lock;
    // tempFile creates just its own folder, so neither "none" nor "deeper" exists and the lock
    // file cannot be created.
    const Result<> locked = lock.acquire((tempFile("none") / "deeper" / "Tidewell.lock").string());
    EXPECT_FALSE(locked);
    EXPECT_FALSE(lock.held());
    EXPECT_FALSE(locked.error().empty());
}

TEST(ProcessInfo, OwnProcessHasSessionAndImage) {
    EXPECT_EQ(processSessionId(currentProcessId()), currentSessionId());
    const auto image = processImagePath(currentProcessId());
    ASSERT_TRUE(image.has_value());
    EXPECT_NE(image->find("tw_platform_test"), std::string::npos) << *image;
    // This id is far above 4194304, the highest limit Linux allows for process ids.
    EXPECT_FALSE(processImagePath(0x7FFFFFF0u).has_value());
}

namespace {

// A loopback listener of this test; the probe connects to it.
class Listener {
public:
    Listener() {
#ifdef _WIN32
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
#endif
        server_ = socket(AF_INET, SOCK_STREAM, 0);
        // The port stays 0, so the system picks a free one; getsockname then reads back which one
        // it was.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(server_, reinterpret_cast<sockaddr *>(&addr), sizeof(addr));
        listen(server_, 1);
        socklen_t len = sizeof(addr);
        getsockname(server_, reinterpret_cast<sockaddr *>(&addr), &len);
        port = ntohs(addr.sin_port);
    }
    ~Listener() {
        closeSocket(server_);
    }

    // Accepts one connection; the client's port.
    std::uint16_t accept() {
        sockaddr_in peer{};
        socklen_t len = sizeof(peer);
        client_ = ::accept(server_, reinterpret_cast<sockaddr *>(&peer), &len);
        return ntohs(peer.sin_port);
    }
    // Ends the probe's wait, so it must come before joining the thread that runs the probe. The
    // destructor closes just the listening socket.
    void closeClient() {
        closeSocket(client_);
    }

    std::uint16_t port = 0;

private:
#ifdef _WIN32
    using Socket = SOCKET;
    static void closeSocket(Socket s) {
        closesocket(s);
    }
#else
    using Socket = int;
    static void closeSocket(Socket s) {
        close(s);
    }
#endif
    Socket server_{};
    Socket client_{};
};

} // namespace

TEST(PeerProcess, HoldersOfALoopbackClientAreTheProcessesThatKeepItsSocket) {
    // `probeArgs` follows the port number directly, hence the leading spaces in the cases.
    struct Case {
        const char *probeArgs;
        std::size_t holders;
        bool keptAcrossExec;
    };
#ifdef _WIN32
    // The TCP table names one owner, the creator; there is no exec to survive.
    const Case cases[] = {{"", 1, false}};
#else
    const Case cases[] = {{"", 1, true}, {" cloexec", 1, false}, {" cloexec fork", 2, false}};
#endif
    for (const Case &c : cases) {
        Listener listener;
        int probeExit = -1;
        // runProbe returns only when the probe ends, and the probe waits for closeClient, so
        // calling it on this thread would never reach accept.
        std::thread probe([&] {
            probeExit = runProbe("connect " + std::to_string(listener.port) + c.probeArgs);
        });
        const TcpEndpoint client{"127.0.0.1", listener.accept()};
        const TcpEndpoint server{"127.0.0.1", listener.port};
        // A forking probe needs a moment for its child to appear.
        auto holders = connectionHolders(client, server);
        // Gives up after 400 tries of 5 ms, about 2 s plus the queries, or at once when a query
        // has no answer.
        for (int i = 0; i < 400 && holders && holders->size() < c.holders; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            holders = connectionHolders(client, server);
        }
        // Same client, but a server port it is not connected to, so the lookup must find nothing.
        const TcpEndpoint elsewhereServer{"127.0.0.1", std::uint16_t(server.port + 1)};
        const bool elsewhere = connectionHolders(client, elsewhereServer).has_value();
        // Asked together (the same connection twice, one that does not
        // exist between), each gets the answer it gets alone.
        const auto together = connectionHoldersOfEach(
            {{client, server}, {client, elsewhereServer}, {client, server}});
        const bool heldByFirst = holders && !holders->empty() &&
                                 processHoldsConnection(holders->front().pid, client, server);
        // This process holds the server's end of the connection, which must not count as holding
        // the client's.
        const bool heldByUs = processHoldsConnection(currentProcessId(), client, server);
        // All queries are done by now, since closing ends the connection. The assertions wait
        // until after the join: a failed ASSERT returns at once, and destroying a joinable
        // std::thread terminates the program.
        listener.closeClient();
        probe.join();

        SCOPED_TRACE(c.probeArgs);
        EXPECT_EQ(probeExit, 0);
        ASSERT_TRUE(holders.has_value());
        ASSERT_EQ(holders->size(), c.holders);
        for (const ConnectionHolder &holder : *holders) {
            EXPECT_NE(holder.pid, currentProcessId());
            EXPECT_NE(holder.imagePath.find("tw_platform_probe"), std::string::npos)
                << holder.imagePath;
            EXPECT_EQ(holder.keptAcrossExec, c.keptAcrossExec);
            // The image path matches in every case, so the flag decides: a socket that survives
            // exec could pass to another program, and the answer is then no.
            EXPECT_EQ(heldOnlyByExecutable(holders, holder.imagePath), !c.keptAcrossExec);
        }
        EXPECT_FALSE(heldOnlyByExecutable(holders, probePath().string() + ".other"));
        EXPECT_FALSE(elsewhere);
        ASSERT_EQ(together.size(), 3u);
        EXPECT_FALSE(together[1].has_value());
        // Entries 0 and 2 ask about the same connection, and holders are compared by position, so
        // their order must match the single query's too.
        for (const std::size_t i : {0u, 2u}) {
            ASSERT_TRUE(together[i].has_value());
            ASSERT_EQ(together[i]->size(), holders->size());
            for (std::size_t h = 0; h < holders->size(); ++h) {
                EXPECT_EQ((*together[i])[h].imagePath, (*holders)[h].imagePath);
                EXPECT_EQ((*together[i])[h].keptAcrossExec, (*holders)[h].keptAcrossExec);
            }
        }
        EXPECT_TRUE(heldByFirst);
        EXPECT_FALSE(heldByUs);
    }
    // An unknown holder list and an empty one both mean no, although "every holder matches" would
    // be trivially true of an empty list.
    EXPECT_FALSE(heldOnlyByExecutable(std::nullopt, probePath().string()));
    EXPECT_FALSE(heldOnlyByExecutable(std::vector<ConnectionHolder>{}, probePath().string()));
}

TEST(PeerProcess, SameExecutablePathResolvesTheFile) {
    const std::string self = *processImagePath(currentProcessId());
    const fs::path path = fs::u8path(self);
    // The added "." changes the text of the path but not the file it names.
    EXPECT_TRUE(sameExecutablePath(self, (path.parent_path() / "." / path.filename()).string()));
    EXPECT_FALSE(sameExecutablePath(self, probePath().string()));
    EXPECT_FALSE(sameExecutablePath(self, ""));
#ifdef _WIN32
    std::string upper = self;
    for (char &ch : upper)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_TRUE(sameExecutablePath(self, upper));
#endif
}

#ifdef _WIN32
namespace {

// Whether the process ends within `ms`.
bool endsWithin(std::uint32_t pid, DWORD ms) {
    // Terminate access is needed for the clean-up below. A process that cannot be opened counts as
    // ended.
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
    if (!process)
        return true;
    const bool ended = WaitForSingleObject(process, ms) == WAIT_OBJECT_0;
    // Stops a surviving child here, so it does not sleep out its 60 s after the test.
    if (!ended)
        TerminateProcess(process, 1);
    CloseHandle(process);
    return ended;
}

// The probe has exited by the time this returns, so the child's parent is already gone. Returns 0
// when no id could be read.
std::uint32_t childOf(const std::string &bind) {
    const auto file = tempFile("child_" + bind + ".txt");
    EXPECT_EQ(runProbe("parent \"" + file.string() + "\" " + bind), 0);
    std::uint32_t pid = 0;
    FILE *f = std::fopen(file.string().c_str(), "r");
    if (f) {
        EXPECT_EQ(std::fscanf(f, "%u", &pid), 1);
        std::fclose(f);
    }
    return pid;
}

} // namespace

TEST(ProcessInfo, BoundChildEndsWithItsParent) {
    const auto bound = childOf("1");
    ASSERT_NE(bound, 0u);
    // The child sleeps for 60 s, so ending within 5 s means it did not simply finish by itself.
    EXPECT_TRUE(endsWithin(bound, 5000));
    // Without the job the child outlives its parent (ended here by the test).
    const auto free = childOf("0");
    ASSERT_NE(free, 0u);
    EXPECT_FALSE(endsWithin(free, 500));
}
#endif
