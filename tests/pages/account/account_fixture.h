#pragma once

// What the account controllers' tests share: the panel stand-in with a panel
// client that found it, a temporary preferences file over an in-memory
// credential store, a fake clock for the pages' waits, an app store and the
// recorded calls of the screen context.

#include "event_loop.h"
#include "fake_page_clock.h"
#include "pages/screen_context.h"
#include "panel_standin_fixture.h"

#include "common/completer.h"
#include "panel/api_service.h"
#include "panel/config_service.h"
#include "providers/app_store.h"
#include "system/credential_store.h"
#include "system/preferences.h"

#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

namespace tw::test {

class AccountTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    static PanelStandin &standin() { return PanelStandin::instance(); }

    // A screen context over the fixture's objects, recording what its
    // actions are asked; the store's first home page is recorded too.
    ScreenContext context();
    // Route actions that record what a screen opens ("open:<route>") or
    // resets to ("reset:<route>") in `calls`; an opened route closes at once.
    ScreenRoutes recordingRoutes();
    // Points the configuration at nothing that answers (CONFIG_ERROR).
    void breakConfigSources();
    void fixConfigSources();

    // Runs the event loop until `done` (the stand-in answers over sockets).
    static bool settle(const std::function<bool()> &done) { return waitUntil(done); }

    void remember(bool autoLogin, bool rememberAccount, const QString &email,
                  const QString &password);
    std::optional<bool> storedBool(const QString &key);
    std::optional<QString> storedEmail();
    std::optional<QString> storedPassword() const;
    QByteArray preferencesFileText() const;

    QTemporaryDir dir;
    MemoryCredentialStore store;
    std::unique_ptr<Preferences> preferences;
    ApiService *api = nullptr; // outlive the test: late probes end on their own
    ConfigService *config = nullptr;
    FakePageClock clock; // moved on by hand
    std::unique_ptr<AppStore> appStore;

    // Recorded calls: "tray", "dashboard", "reset:<route>", "open:<route>",
    // "updateCheck", "offer:<version>".
    QStringList calls;
    std::optional<Json> updateOffer;
    bool startupDone = true;
    Completer<bool> startup;
};

} // namespace tw::test
