#pragma once

// The engine manager over a controller harness, wired as the application
// wires it: the harness's store, controller parts, engine and UI.

#include "controller_fixture.h"

#include "clash/clash_message.h"
#include "controller/config_applier.h"
#include "manager/clash_manager.h"
#include "providers/app_store.h"

namespace tw::test {

inline ClashManager::Parts engineManagerParts(ControllerHarness &harness) {
    AppStore &store = harness.store();
    FakeUi *ui = &harness.ui;
    return {.currentProfileId = store.currentProfileId(),
            .coreState = store.derived().coreState(),
            .clashConfigState = store.derived().clashConfigState(),
            .requests = store.requests(),
            .providers = store.providers(),
            .appOps = harness.appOps(),
            .proxySelection = harness.proxies(),
            .profileOps = harness.profileOps(),
            .applier = harness.applier(),
            .runControl = harness.runControl(),
            .messages = clashMessage(),
            .core = harness.core(),
            .debouncer = harness.debouncer(),
            .showNotifier = [ui](const QString &text) { ui->showNotifier(text); },
            .link = harness.service()};
}

} // namespace tw::test
