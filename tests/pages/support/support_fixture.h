#pragma once

// What the support tests share: the account fixture signed in to the
// stand-in as the demo account, a small app store with its account states,
// the screen context the support pages get, and a remote configuration
// scripted into the cache.

#include "account_fixture.h"

#include "pages/screen_context.h"

#include "providers/account_states.h"
#include "providers/app_store.h"

#include <memory>

namespace tw::test {

class SupportTest : public AccountTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The screen context of the pages: the store, the stand-in's client, the
    // remote configuration, the fake clock, the preferences; tray updates,
    // opened routes and route resets recorded in `calls`.
    ScreenContext screens();
    // The remote configuration with the given "exchange" and invite link,
    // fetched into the cache.
    void useConfig(int exchange, const QString &inviteLink = QStringLiteral("abc"));
    static Json requests(const char *path) {
        return standin().requests(QStringLiteral("/api/v1") + QLatin1String(path));
    }

    std::unique_ptr<AppStore> appStore;
    // The store's account states.
    AccountStates *states = nullptr;
};

} // namespace tw::test
