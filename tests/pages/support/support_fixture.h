#pragma once

// What the support tests share: the account fixture signed in to the
// stand-in as the demo account, the shared account states, the services the
// support controllers get, and a remote configuration scripted into the cache.

#include "account_fixture.h"

#include "pages/screen_context.h"
#include "pages/support/support_services.h"

#include "providers/account_states.h"
#include "reactive/context.h"

#include <memory>

namespace tw::test {

class SupportTest : public AccountTest {
protected:
    void SetUp() override;
    void TearDown() override;

    SupportServices support();
    // The screen context of the pages: the stand-in's client, the remote
    // configuration, the fake clock, the preferences; tray updates and
    // route resets recorded in `calls`.
    ScreenContext screens();
    // The remote configuration with the given "exchange" and invite link,
    // fetched into the cache.
    void useConfig(int exchange, const QString &inviteLink = QStringLiteral("abc"));
    static Json requests(const char *path) {
        return standin().requests(QStringLiteral("/api/v1") + QLatin1String(path));
    }

    std::shared_ptr<reactive::Context> context;
    std::unique_ptr<AccountStates> states;
};

} // namespace tw::test
