#pragma once

// The app's engine link as the app itself runs it: the real ClashService,
// ClashCore over it, and the stand-in engine it starts as a child.

#include "clash/clash_core.h"
#include "clash/clash_service.h"
#include "deferred.h"

#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

namespace tw::bench {

class EngineSession {
public:
    EngineSession();

    // Starts the link the way the app's start-up does and waits until the
    // engine has connected; fails when it has not within `limit`.
    QCoro::Task<void> start(std::chrono::milliseconds limit = std::chrono::seconds(20));
    // "initClash" with a home folder of its own (geo-data files in place), as
    // the app does before it applies a profile.
    QCoro::Task<void> init();
    QCoro::Task<void> stop();

    ClashService &service() { return *m_service; }
    ClashCore &core() { return m_core; }
    // The engine's folder (after init()).
    QString homeDir() const { return m_home.path(); }
    std::optional<qint64> enginePid() const { return m_service->engineProcessId(); }

private:
    QTemporaryDir m_home;
    Deferred<ClashService> m_service;
    ClashCore m_core;
};

} // namespace tw::bench
