#include "standin_load.h"

#include "standin_hooks.h"

#include <algorithm>
#include <cctype>

namespace standin {

std::optional<long> parseCount(const std::string &text, long min, long max) {
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    long value = 0;
    for (const char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < min || value > max)
        return std::nullopt;
    return value;
}

std::string readLoadHooks(const std::function<std::string(const char *)> &env, Hooks &hooks) {
    if (const auto text = env("TIDEWELL_STANDIN_CONNECTIONS"); !text.empty()) {
        const auto n = parseCount(text, 0, kMaxLiveConnections);
        if (!n)
            return "TIDEWELL_STANDIN_CONNECTIONS must be a whole number from 0 to " +
                   std::to_string(kMaxLiveConnections) + ", not \"" + text + "\"";
        hooks.connections = static_cast<int>(*n);
    }
    if (const auto text = env("TIDEWELL_STANDIN_LOG_RATE"); !text.empty()) {
        const auto n = parseCount(text, 1, kMaxLogRate);
        if (!n)
            return "TIDEWELL_STANDIN_LOG_RATE must be a whole number of lines per second from 1 "
                   "to " +
                   std::to_string(kMaxLogRate) + ", not \"" + text + "\"";
        hooks.logRate = *n;
    }
    return {};
}

LogFlood::LogFlood(long linesPerSecond)
    : m_rate(std::max(0L, linesPerSecond)) {}

void LogFlood::start(Clock::time_point now) {
    m_start = now;
    m_lastBatch = now;
    m_sent = 0;
}

long LogFlood::takeDue(Clock::time_point now) {
    if (!enabled() || now < m_lastBatch + kBatchInterval)
        return 0;
    m_lastBatch = now;
    const auto elapsedUs =
        std::chrono::duration_cast<std::chrono::microseconds>(now - m_start).count();
    const std::int64_t owed = elapsedUs * m_rate / 1000000;
    const std::int64_t due = std::max<std::int64_t>(0, owed - m_sent);
    m_sent += due;
    return static_cast<long>(due);
}

std::chrono::milliseconds LogFlood::untilNextBatch(Clock::time_point now) const {
    // Rounded up: a wait rounded down to 0 would spin until the batch is due.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(m_lastBatch + kBatchInterval - now);
    return std::clamp(left, std::chrono::milliseconds(0), kBatchInterval);
}

std::string floodLinePayload(std::int64_t number) {
    return "[TCP] 127.0.0.1:" + std::to_string(40000 + number % 20000) +
           " --> www.example.com:443 match DomainSuffix(example.com) using Proxy[HK 01] (flood "
           "line " +
           std::to_string(number) + ")";
}

std::string floodEndPayload(std::int64_t sent) {
    return "[standin] log flood ended: " + std::to_string(sent) + " lines sent";
}

} // namespace standin
