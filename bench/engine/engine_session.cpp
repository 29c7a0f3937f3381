#include "engine_session.h"

#include <QDir>
#include <QFile>

#include <qcoro/qcorotimer.h>

#include <stdexcept>

namespace tw::bench {

EngineSession::EngineSession()
    : m_service(makeDeferred<ClashService>())
    , m_core(*m_service) {}

QCoro::Task<void> EngineSession::start(std::chrono::milliseconds limit) {
    // The explicit start the app's start-up awaits first. While ClashService
    // still starts its engine from its constructor this only confirms the
    // listener; once the start moves out of the constructor, this call is it.
    co_await m_core.preload();
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!m_service->isConnected()) {
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("the engine stand-in did not connect within " +
                                     std::to_string(limit.count() / 1000) + " s (" +
                                     m_service->enginePath().toStdString() + ")");
        co_await QCoro::sleepFor(std::chrono::milliseconds(2));
    }
}

QCoro::Task<void> EngineSession::init() {
    if (!m_home.isValid())
        throw std::runtime_error("cannot create a temporary engine folder");
    // Geo-data files already in place: nothing is copied, as on every start
    // after the first.
    for (const QString &name : geoDataFileNames()) {
        QFile file(QDir(m_home.path()).filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write " + file.fileName().toStdString());
    }
    const QString home = m_home.path();
    const bool done = co_await m_core.init(home, home);
    if (!done)
        throw std::runtime_error("the engine stand-in did not take initClash");
}

QCoro::Task<void> EngineSession::stop() {
    co_await m_core.shutdown();
}

} // namespace tw::bench
