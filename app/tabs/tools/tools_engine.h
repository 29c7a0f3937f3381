#pragma once

// What the tools pages ask of the engine: the engine link's operations, handed
// in by whoever makes the pages (the app gives ClashCore's, see
// toolsEngineOf), so this layer stays above the link without using it.

#include "models/clash_runtime.h"
#include "models/core.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

namespace tw {

struct ToolsEngine {
    std::function<QCoro::Task<QList<Connection>>()> getConnections;
    // Sent without waiting for the reply.
    std::function<void(const QString &id)> closeConnection;
    std::function<void()> closeConnections;
    // "" on success, else the engine's error text (a time-out included).
    std::function<QCoro::Task<QString>(const UpdateGeoDataParams &params)> updateGeoData;
};

// The operations of an engine interface with ClashCore's names; `core`
// outlives the pages.
template <class Core> ToolsEngine toolsEngineOf(Core &core) {
    ToolsEngine engine;
    engine.getConnections = [&core] { return core.getConnections(); };
    engine.closeConnection = [&core](const QString &id) { core.closeConnection(id); };
    engine.closeConnections = [&core] { core.closeConnections(); };
    engine.updateGeoData = [&core](const UpdateGeoDataParams &params) {
        return core.updateGeoData(params);
    };
    return engine;
}

} // namespace tw
