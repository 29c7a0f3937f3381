#pragma once

// Load the stand-in can put on the app for the benchmarks: a flood of log
// lines while logging, a flood of announced requests while listening, and
// many live connections whose counters keep moving. Each is off unless its
// environment variable is set.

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

// Reads TIDEWELL_STANDIN_CONNECTIONS, TIDEWELL_STANDIN_LOG_RATE and
// TIDEWELL_STANDIN_REQUEST_RATE through `env` into the hooks. Gives the reason when a value is
// refused, else "".
std::string readLoadHooks(const std::function<std::string(const char *)> &env, Hooks &hooks);

inline constexpr long kMaxLiveConnections = 100000;
inline constexpr long kMaxLogRate = 1000000;
inline constexpr long kMaxRequestRate = 100000;

// Paces a flood (log lines, announced requests): items are owed at a steady
// rate from the moment the flood starts and go out in batches, one batch per
// interval.
class Flood {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kBatchInterval{10};

    explicit Flood(long perSecond = 0);

    bool enabled() const { return m_rate > 0; }
    // The flood starts: the count of owed items starts again from now.
    void start(Clock::time_point now);
    // How many items are owed at `now` and not sent yet; counts them as sent.
    long takeDue(Clock::time_point now);
    // How long until the next batch is owed.
    std::chrono::milliseconds untilNextBatch(Clock::time_point now) const;
    // Items handed out since the last start.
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
// The id of flood request `number`, and the log line that ends a request flood.
std::string floodRequestId(std::int64_t number);
std::string requestFloodEndPayload(std::int64_t sent);

} // namespace standin
