/*
 * Makes up connections and keeps their byte counters moving. The ones opened here carry an id
 * prefix, and the later advancing step relies on that prefix to pick them out of a vector that may
 * hold others. Flood requests are only built and returned, with ids of another form, so they are
 * not advanced even if stored beside them.
 */
#include "standin_live_connections.h"

#include "standin_load.h"

#include <chrono>
#include <ctime>

namespace standin {

namespace {

const std::string kLivePrefix = "standin-live-";
const char *const kChains[] = {"HK 01", "JP 02", "US 03", "SG 04", "DIRECT"};

std::string startTime() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S.000000Z", &tm);
    return buf;
}

} // namespace

void openLiveConnections(std::vector<FakeConnection> &connections, int count, int &counter) {
    const std::string start = startTime();
    connections.reserve(connections.size() + static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        FakeConnection c;
        c.id = kLivePrefix + std::to_string(++counter);
        c.host = "host-" + std::to_string(i) + ".example.com";
        c.chain = kChains[i % 5];
        c.start = start;
        connections.push_back(std::move(c));
    }
}

void advanceLiveConnections(std::vector<FakeConnection> &connections,
                            std::chrono::milliseconds elapsed) {
    const std::int64_t ms = elapsed.count();
    std::int64_t index = 0;
    for (auto &c : connections) {
        if (c.id.rfind(kLivePrefix, 0) != 0)
            continue;
        // 1 to 8 KiB/s up and 4 to 32 KiB/s down, so rows change at different rates.
        const std::int64_t pace = 1 + index++ % 8;
        // Multiplies before dividing, as ms / 1000 alone would be 0 for ticks under a second. At
        // pace 1, 200 ms adds 1024 * 200 / 1000 = 204 bytes up and 819 down.
        c.upload += pace * 1024 * ms / 1000;
        c.download += pace * 4096 * ms / 1000;
    }
}

FakeConnection floodRequest(std::int64_t number, const std::string &start) {
    FakeConnection c;
    c.id = floodRequestId(number);
    // Request 207 goes to host-7 through chain 2, "US 03". The number must not be negative, since
    // its remainder indexes kChains.
    c.host = "host-" + std::to_string(number % 200) + ".example.com";
    c.chain = kChains[number % 5];
    c.start = start;
    return c;
}

} // namespace standin
