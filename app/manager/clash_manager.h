#pragma once

// The engine and the state: the engine's events go into the state (log
// lines, with a transient message for an error's text; delay results, the
// groups refreshed 5 s after the last of a burst; new connections; loaded
// providers, read again and the groups refreshed), and the state goes to the
// engine (a new current profile is applied, a changed core state is sent, a
// changed engine configuration is sent as a patch 600 ms after the last
// change). The engine link's own troubles become messages: a broken link
// also restarts the engine.

#include "clash/clash_message.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <chrono>

namespace tw {

class ControllerParts;
class ClashCore;
class ClashService;
class Debouncer;

class ClashManager : public QObject, public AppMessageListener {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDelayQuiet{5000};

    // It runs most of the controller's parts, so it takes them all. `link`
    // none: the engine is not reached through a ClashService (tests).
    ClashManager(ControllerParts &controller, ClashMessage &messages, ClashCore &core,
                 Debouncer &debouncer, ClashService *link = nullptr, QObject *parent = nullptr);
    ~ClashManager() override;

    void onLog(const Log &log) override;
    void onDelay(const Delay &delay) override;
    void onRequest(const Connection &connection) override;
    void onLoaded(const QString &providerName) override;

private:
    [[nodiscard]] QCoro::Task<void> refreshProvider(QString name);

    ControllerParts &m_controller;
    ClashMessage &m_messages;
    ClashCore &m_core;
    Debouncer &m_debouncer;
};

} // namespace tw
