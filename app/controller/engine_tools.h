#pragma once

// The engine operations the tools pages ask for directly: the live
// connections, closing them and a geo-data file's update. Screens reach the
// engine only through the controller's facades; this is the one for requests
// that change no state of the controller.

#include "models/clash_runtime.h"
#include "models/core.h"

#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace tw {

class ClashCore;
class ConnectionsReader;

class EngineTools : public QObject {
    Q_OBJECT
public:
    EngineTools(ClashCore &core, QObject *parent);

    // `reader` as ClashCore::getConnections takes it.
    [[nodiscard]] QCoro::Task<QList<Connection>>
    getConnections(std::shared_ptr<ConnectionsReader> reader = {});
    // Sent without waiting for the reply.
    void closeConnection(const QString &id);
    void closeConnections();
    // "" on success, else the engine's error text (a time-out included).
    [[nodiscard]] QCoro::Task<QString> updateGeoData(UpdateGeoDataParams params);

private:
    ClashCore &m_core;
};

} // namespace tw
