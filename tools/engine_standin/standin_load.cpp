/*
 * Checks the load settings and paces the floods they ask for. A Flood is started once, then
 * takeDue and untilNextBatch are called in turn: both work from the time of the last batch, which
 * start sets and takeDue moves on. The text builders turn a running number into a payload or id,
 * so items of one flood can be told apart.
 */
#include "standin_load.h"

#include "standin_hooks.h"

#include <algorithm>
#include <cctype>

namespace standin {

std::optional<long> parseCount(const std::string &text, long min, long max) {
    // Nine digits at most reach 999999999, which fits even a 32-bit long, so the sum below cannot
    // overflow. Leading zeros count towards the nine.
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
    // The table binds a long reference to each target, but this hook is an int, so it goes through
    // a local. It is written back only after all three are accepted.
    long connections = hooks.connections;
    struct Load {
        const char *name;
        const char *unit; // "" for a plain count
        long min;
        long max;
        long &value;
    };
    const Load loads[] = {
        {"TIDEWELL_STANDIN_CONNECTIONS", "", 0, kMaxLiveConnections, connections},
        {"TIDEWELL_STANDIN_LOG_RATE", " of lines per second", 1, kMaxLogRate, hooks.logRate},
        {"TIDEWELL_STANDIN_REQUEST_RATE", " of requests per second", 1, kMaxRequestRate,
         hooks.requestRate},
    };
    for (const Load &load : loads) {
        const auto text = env(load.name);
        if (text.empty())
            continue;
        const auto n = parseCount(text, load.min, load.max);
        if (!n)
            return std::string(load.name) + " must be a whole number" + load.unit + " from " +
                   std::to_string(load.min) + " to " + std::to_string(load.max) + ", not \"" +
                   text + "\"";
        load.value = *n;
    }
    hooks.connections = static_cast<int>(connections);
    return {};
}

Flood::Flood(long perSecond)
    : m_rate(std::max(0L, perSecond)) {}

void Flood::start(Clock::time_point now) {
    m_start = now;
    m_lastBatch = now;
    m_sent = 0;
}

long Flood::takeDue(Clock::time_point now) {
    if (!enabled() || now < m_lastBatch + kBatchInterval)
        return 0;
    // Set to now, not moved on by one interval: after a stall, a single batch carries the whole
    // backlog instead of several following at once.
    m_lastBatch = now;
    const auto elapsedUs =
        std::chrono::duration_cast<std::chrono::microseconds>(now - m_start).count();
    // Counted from the start of the flood, so fractions lost to rounding are made up later. At 150
    // per second, 1 item is owed after 10 ms and 3 after 20 ms, so the second batch holds 2.
    const std::int64_t owed = elapsedUs * m_rate / 1000000;
    const std::int64_t due = std::max<std::int64_t>(0, owed - m_sent);
    m_sent += due;
    return static_cast<long>(due);
}

std::chrono::milliseconds Flood::untilNextBatch(Clock::time_point now) const {
    // Rounded up: a wait rounded down to 0 would spin until the batch is due.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(m_lastBatch + kBatchInterval - now);
    // An overdue batch gives a negative remainder, which becomes 0: no wait.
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

std::string floodRequestId(std::int64_t number) {
    return "standin-request-" + std::to_string(number);
}

std::string requestFloodEndPayload(std::int64_t sent) {
    return "[standin] request flood ended: " + std::to_string(sent) + " requests sent";
}

} // namespace standin
