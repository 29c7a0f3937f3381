#pragma once

// The application controller as the app runs it, for the benchmarks: the
// real ClashService and ClashCore with the engine stand-in started beside
// this program, a store, preferences and the update loop in a temporary
// folder, and a window that is only a home page (its failure dialogs are
// kept, so a run that failed is reported, not measured).

#include "controller/app_controller.h"
#include "controller/app_ui.h"
#include "controller/controller_parts.h"
#include "controller/proxy_selection.h"

#include "clash/clash_core.h"
#include "clash/clash_service.h"
#include "common/debouncer.h"
#include "deferred.h"
#include "providers/app_store.h"
#include "providers/config_persister.h"
#include "providers/engine_params.h"
#include "providers/update_loop.h"
#include "system/preferences.h"

#include <QStringList>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <memory>

namespace tw::bench {

class HomeOnlyUi : public AppUi {
public:
    QStringList failures; // texts of the dialogs shown

    bool isHomeShown() const override { return true; }
    void setHomeLoading(bool) override {}
    QCoro::Task<std::optional<bool>> showMessage(QString title, QString message,
                                                 std::optional<QString>, QString) override;
    QCoro::Task<void> showNotice(QString title, QString message) override;
    void showNotifier(const QString &text) override { failures << text; }
    void popToFirstRoute() override {}
    void toProfiles() override {}
    void movePageView(int, bool) override {}
    QCoro::Task<std::optional<PickedFile>> pickFile() override;
    bool isWindowVisible() const override { return true; }
    void showWindow() override {}
    void hideWindow() override {}
    void updateTray(const TrayState &) override {}
    QCoro::Task<void> autoCheckUpdate() override;
    QCoro::Task<void> handleExit() override;
    QCoro::Task<void> checkUpdate() override;
    QCoro::Task<void> checkUpdateResultHandle(std::optional<Json>, bool) override { co_return; }
    QCoro::Task<bool> exportLogLines(QStringList lines) override;
    void listenForAppLinks(std::function<void(const QString &)>) override {}
};

class ControllerSession {
public:
    ControllerSession();
    ~ControllerSession();

    // Starts the engine link, waits for the engine, stores `profileText` as
    // the current profile "data" and runs initCore (the engine's
    // initialisation and the first apply). Throws when any of it failed.
    QCoro::Task<void> start(QByteArray profileText);
    QCoro::Task<void> stop();

    AppController &controller() { return *m_controller; }
    ProxySelection &proxies() { return m_parts->proxySelection(); }
    AppStore &store() { return *m_store; }
    // Throws with the texts of the failures shown since the last call.
    void throwOnFailure(const char *what);

private:
    QTemporaryDir m_home;
    Deferred<ClashService> m_service;
    ClashCore m_core;
    HomeOnlyUi m_ui;
    std::unique_ptr<AppStore> m_store;
    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<ConfigPersister> m_persister;
    std::unique_ptr<UpdateLoop> m_loop;
    std::unique_ptr<EngineParams> m_params;
    std::unique_ptr<Debouncer> m_debouncer;
    std::unique_ptr<ControllerParts> m_parts;
    std::unique_ptr<AppController> m_controller;
};

} // namespace tw::bench
