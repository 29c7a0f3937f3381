/*
 * Plays an engine process without starting one: a launch is recorded, then either fails with a set
 * text or hands out a process backed by a shared state object. The launcher keeps that state in
 * its engines list, so a test can still see whether termination was requested after the process
 * object is gone. The settings for a launch must be in place before it, because they are copied
 * into the new state then.
 */
#pragma once

// A scripted stand-in for the platform's engine process, for tests that need
// to control how the process ends.
#include "hub/engine_process.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace tw::service::test {

struct FakeEngineState {
    std::atomic<bool> terminated{false};
    std::atomic<bool> ignoresTermination{false}; // a stuck process never ends
    std::vector<std::string> errorChunks;        // written to the error pipe
};

class FakeProcess final : public EngineProcess {
public:
    explicit FakeProcess(std::shared_ptr<FakeEngineState> state)
        : m_state(std::move(state)) {}
    void terminate() override { m_state->terminated = true; }
    // Answers at once without sleeping for the given time; a stuck engine is simulated by the
    // false result alone.
    bool waitFor(std::chrono::milliseconds) override { return !m_state->ignoresTermination; }
    std::function<ReadChunk(char *, size_t)> takeErrorReader() override {
        // The reader owns a copy of the chunks and shares its position through pointers, so copies
        // of the function continue from one place and it may outlive the process object.
        auto chunks = std::make_shared<std::vector<std::string>>(m_state->errorChunks);
        auto next = std::make_shared<size_t>(0);
        return [chunks, next](char *buffer, size_t size) -> ReadChunk {
            if (*next >= chunks->size())
                return {ReadChunk::Status::End, 0};
            std::string &chunk = (*chunks)[*next];
            // A chunk larger than the buffer is spread over several reads: "abcdef" with a size of
            // 4 gives "abcd", then "ef". Two chunks are never joined in one read.
            size_t n = std::min(size, chunk.size());
            std::copy(chunk.begin(), chunk.begin() + long(n), buffer);
            chunk.erase(0, n);
            if (chunk.empty())
                ++*next;
            return {ReadChunk::Status::Data, n};
        };
    }

private:
    std::shared_ptr<FakeEngineState> m_state;
};

struct LaunchCall {
    std::string program;
    std::string argument;
};

// Records every launch; fails with `failure` when it is set.
class FakeLauncher final : public EngineLauncher {
public:
    struct Shared {
        std::mutex mutex;
        std::vector<LaunchCall> calls;
        std::vector<std::shared_ptr<FakeEngineState>> engines;
        std::string failure;
        std::vector<std::string> errorChunks;
        bool stuck = false;
    };

    explicit FakeLauncher(std::shared_ptr<Shared> shared)
        : m_shared(std::move(shared)) {}

    LaunchResult launch(const std::string &program, const std::string &argument) override {
        std::lock_guard lock(m_shared->mutex);
        // Recorded before the failure check, so a failed launch adds a call but no engine, and the
        // two lists can differ in length.
        m_shared->calls.push_back({program, argument});
        if (!m_shared->failure.empty())
            return {nullptr, m_shared->failure};
        auto state = std::make_shared<FakeEngineState>();
        state->errorChunks = m_shared->errorChunks;
        state->ignoresTermination = m_shared->stuck;
        m_shared->engines.push_back(state);
        return {std::make_unique<FakeProcess>(state), {}};
    }

private:
    std::shared_ptr<Shared> m_shared;
};

} // namespace tw::service::test
