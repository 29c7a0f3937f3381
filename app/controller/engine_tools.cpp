/*
 * Passes each request on to ClashCore and keeps no state beyond the reference to it, so the core
 * must outlive this object.
 */
#include "controller/engine_tools.h"

#include "clash/clash_core.h"

namespace tw {

EngineTools::EngineTools(ClashCore &core, QObject *parent)
    : QObject(parent)
    , m_core(core) {}

QCoro::Task<QList<Connection>>
EngineTools::getConnections(std::shared_ptr<ConnectionsReader> reader) {
    return m_core.getConnections(std::move(reader));
}

void EngineTools::closeConnection(const QString &id) {
    m_core.closeConnection(id);
}

void EngineTools::closeConnections() {
    m_core.closeConnections();
}

// `params` stays in this coroutine's frame until the core's task has ended.
QCoro::Task<QString> EngineTools::updateGeoData(UpdateGeoDataParams params) {
    QCoro::Task<QString> updating = m_core.updateGeoData(params);
    co_return co_await updating;
}

} // namespace tw
