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

int runProbe(const std::string &args) {
    const std::string command = "\"" + probePath().string() + "\" " + args;
#ifdef _WIN32
    // cmd strips the outer quotes of a line that starts with one.
    return std::system(("\"" + command + "\"").c_str());
#else
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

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
        FILE *f = std::fopen(path.string().c_str(), "w");
        std::fputs("left over", f);
        std::fclose(f);
    }
    {
        FileLock lock;
        ASSERT_TRUE(lock.acquire(path.string())) << lock.error();
        EXPECT_TRUE(lock.held());
        EXPECT_EQ(fs::file_size(path), 0u); // emptied once held
        EXPECT_EQ(runProbe("lock \"" + path.string() + "\""), 3);
    }
    // Released with its holder: the next process gets it.
    EXPECT_EQ(runProbe("lock \"" + path.string() + "\""), 0);
}

TEST(FileLock, MissingFolderFails) {
    FileLock lock;
    EXPECT_FALSE(lock.acquire((tempFile("none") / "deeper" / "Tidewell.lock").string()));
    EXPECT_FALSE(lock.held());
    EXPECT_FALSE(lock.error().empty());
}

TEST(ProcessInfo, OwnProcessHasSessionAndImage) {
    EXPECT_EQ(processSessionId(currentProcessId()), currentSessionId());
    const auto image = processImagePath(currentProcessId());
    ASSERT_TRUE(image.has_value());
    EXPECT_NE(image->find("tw_platform_test"), std::string::npos) << *image;
    EXPECT_FALSE(processImagePath(0x7FFFFFF0u).has_value());
}

TEST(ProcessInfo, LoopbackPeerOwnerIsTheConnectingProcess) {
#ifdef _WIN32
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
#endif
    const auto server = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(server, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)), 0);
    ASSERT_EQ(listen(server, 1), 0);
    socklen_t len = sizeof(addr);
    getsockname(server, reinterpret_cast<sockaddr *>(&addr), &len);
    const std::uint16_t serverPort = ntohs(addr.sin_port);

    int probeExit = -1;
    std::thread probe([&] { probeExit = runProbe("connect " + std::to_string(serverPort)); });
    sockaddr_in peer{};
    len = sizeof(peer);
    const auto client = accept(server, reinterpret_cast<sockaddr *>(&peer), &len);
    const std::uint16_t peerPort = ntohs(peer.sin_port);

    const auto owner = tcpPeerOwnerPid(peerPort, serverPort);
    std::optional<std::string> image;
    if (owner)
        image = processImagePath(*owner);
    EXPECT_FALSE(tcpPeerOwnerPid(peerPort, static_cast<std::uint16_t>(serverPort + 1)));

#ifdef _WIN32
    closesocket(client);
    closesocket(server);
#else
    close(client);
    close(server);
#endif
    probe.join();
    EXPECT_EQ(probeExit, 0);
    ASSERT_TRUE(owner.has_value());
    EXPECT_NE(*owner, currentProcessId());
    ASSERT_TRUE(image.has_value());
    EXPECT_NE(image->find("tw_platform_probe"), std::string::npos) << *image;
}

#ifdef _WIN32
namespace {

// Whether the process ends within `ms`.
bool endsWithin(std::uint32_t pid, DWORD ms) {
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
    if (!process)
        return true;
    const bool ended = WaitForSingleObject(process, ms) == WAIT_OBJECT_0;
    if (!ended)
        TerminateProcess(process, 1);
    CloseHandle(process);
    return ended;
}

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
    EXPECT_TRUE(endsWithin(bound, 5000));
    // Without the job the child outlives its parent (ended here by the test).
    const auto free = childOf("0");
    ASSERT_NE(free, 0u);
    EXPECT_FALSE(endsWithin(free, 500));
}
#endif
