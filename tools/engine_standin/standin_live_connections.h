#pragma once

// The live connections of TIDEWELL_STANDIN_CONNECTIONS: opened when the
// stand-in starts, their byte counters moving on every tick. And the requests
// of TIDEWELL_STANDIN_REQUEST_RATE, each announced once and never kept.

#include "standin_engine.h"

#include <chrono>
#include <vector>

namespace standin {

// Appends `count` connections to distinct hosts; `counter` numbers their ids.
void openLiveConnections(std::vector<FakeConnection> &connections, int count, int &counter);
// Moves every connection's counters on by a few kilobytes per second, each
// connection at its own pace.
void advanceLiveConnections(std::vector<FakeConnection> &connections,
                            std::chrono::milliseconds elapsed);
// Request `number` of a request flood: a short-lived connection to one of a
// spread of hosts, through one of a few chains, started at `start`.
FakeConnection floodRequest(std::int64_t number, const std::string &start);

} // namespace standin
