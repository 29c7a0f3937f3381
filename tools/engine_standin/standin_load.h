#pragma once

// Load the stand-in can put on the app for the benchmarks: a flood of log
// lines while logging, and many live connections whose counters keep moving.
// Both are off unless their environment variable is set.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace standin {

struct Hooks;

// A whole decimal number within [min, max]; none for anything else (blank,
// sign, fraction, trailing text, out of range).
std::optional<long> parseCount(const std::string &text, long min, long max);

// Reads TIDEWELL_STANDIN_CONNECTIONS and TIDEWELL_STANDIN_LOG_RATE through
// `env` into the hooks. Gives the reason when a value is refused, else "".
std::string readLoadHooks(const std::function<std::string(const char *)> &env, Hooks &hooks);

inline constexpr long kMaxLiveConnections = 100000;
inline constexpr long kMaxLogRate = 1000000;

// Paces the log flood: lines are owed at a steady rate from the moment logging
// starts and go out in batches, one batch per interval.
class LogFlood {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kBatchInterval{10};

    explicit LogFlood(long linesPerSecond = 0);

    bool enabled() const { return m_rate > 0; }
    // Logging starts: the count of owed lines starts again from now.
    void start(Clock::time_point now);
    // How many lines are owed at `now` and not sent yet; counts them as sent.
    long takeDue(Clock::time_point now);
    // How long until the next batch is owed.
    std::chrono::milliseconds untilNextBatch(Clock::time_point now) const;
    // Lines handed out since the last start.
    std::int64_t sent() const { return m_sent; }

private:
    long m_rate = 0;
    Clock::time_point m_start{};
    Clock::time_point m_lastBatch{};
    std::int64_t m_sent = 0;
};

// The payload of flood line `number`, and of the line that ends a flood.
std::string floodLinePayload(std::int64_t number);
std::string floodEndPayload(std::int64_t sent);

} // namespace standin
