#pragma once

// The live connections of TIDEWELL_STANDIN_CONNECTIONS: opened when the
// stand-in starts, their byte counters moving on every tick.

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

} // namespace standin
