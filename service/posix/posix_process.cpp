// The engine process on POSIX systems: posix_spawn with the error output on a
// pipe, SIGKILL to end it, waitpid to reap it.
#include "hub/engine_process.h"
#include "hub/system_error_text.h"

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace tw::service {
namespace {

struct Fd {
    int fd;
    explicit Fd(int f)
        : fd(f) {}
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
};

class PosixProcess final : public EngineProcess {
public:
    PosixProcess(pid_t pid, int errorFd)
        : m_pid(pid)
        , m_errorFd(std::make_shared<Fd>(errorFd)) {}

    ~PosixProcess() override {
        if (!m_reaped) {
            // Ended (or ending) but not reaped within the stop's wait: reap it later
            // so it never stays a zombie.
            pid_t pid = m_pid;
            std::thread([pid] {
                while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
                }
            }).detach();
        }
    }

    void terminate() override {
        if (!m_reaped)
            ::kill(m_pid, SIGKILL);
    }

    bool waitFor(std::chrono::milliseconds limit) override {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (!m_reaped) {
            pid_t r = ::waitpid(m_pid, nullptr, WNOHANG);
            if (r == m_pid || (r < 0 && errno == ECHILD)) {
                m_reaped = true;
                break;
            }
            if (std::chrono::steady_clock::now() >= deadline)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return m_reaped;
    }

    std::function<ReadChunk(char *, size_t)> takeErrorReader() override {
        std::shared_ptr<Fd> fd = std::move(m_errorFd);
        return [fd](char *buffer, size_t size) -> ReadChunk {
            while (true) {
                ssize_t n = ::read(fd->fd, buffer, size);
                if (n > 0)
                    return {ReadChunk::Status::Data, size_t(n)};
                if (n == 0)
                    return {ReadChunk::Status::End, 0};
                if (errno == EINTR)
                    continue;
                return {ReadChunk::Status::Failed, 0};
            }
        };
    }

private:
    pid_t m_pid;
    bool m_reaped = false;
    std::shared_ptr<Fd> m_errorFd;
};

class PosixLauncher final : public EngineLauncher {
public:
    LaunchResult launch(const std::string &program, const std::string &argument) override {
        if (program.find('\0') != std::string::npos || argument.find('\0') != std::string::npos)
            return {nullptr, "nul byte found in provided data"};

        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return {nullptr, systemErrorText(errno)};
        Fd readEnd(fds[0]);
        Fd writeEnd(fds[1]);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Standard input and output stay the service's; standard error becomes the
        // pipe. Nothing else is passed on: every other descriptor (the server's
        // sockets among them) is closed in the engine.
        posix_spawn_file_actions_adddup2(&actions, writeEnd.fd, 2);
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);

        std::string programCopy = program;
        std::string argumentCopy = argument;
        char *argv[] = {programCopy.data(), argumentCopy.data(), nullptr};
        pid_t pid = 0;
        int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0)
            return {nullptr, systemErrorText(rc)};

        int errorFd = readEnd.fd;
        readEnd.fd = -1;
        return {std::make_unique<PosixProcess>(pid, errorFd), {}};
    }
};

} // namespace

std::unique_ptr<EngineLauncher> makeSystemLauncher() {
    return std::make_unique<PosixLauncher>();
}

} // namespace tw::service
