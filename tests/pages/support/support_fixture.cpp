#include "support_fixture.h"

#include "run_task.h"

namespace tw::test {

void SupportTest::SetUp() {
    // The base comes first, since the lines below already use its client.
    AccountTest::SetUp();
    api->updateBaseUrl(standin().api());
    runTask(api->login(standin().demoEmail(), standin().demoPassword()));
    appStore = std::make_unique<AppStore>(Config{}, AppState::initial(800, 10), api);
    states = &appStore->account();
}

void SupportTest::TearDown() {
    AccountTest::TearDown();
    // Cleared before the store that owns the states is freed.
    states = nullptr;
    appStore.reset();
}

ScreenContext SupportTest::screens() {
    ScreenContext s;
    s.store = appStore.get();
    s.api = api;
    s.config = config;
    s.clock = &clock;
    // Every owner gets the same clock, so one advance moves them all.
    s.makeClock = [this](QObject *) { return &clock; };
    s.preferences = preferences.get();
    s.shell.updateTray = [this] { calls << QStringLiteral("tray"); };
    s.routes = recordingRoutes();
    return s;
}

void SupportTest::useConfig(int exchange, const QString &inviteLink) {
    const std::string base = standin().base().toStdString();
    const Json c{{"host_source", base + "/"},
                 {"Customer", base + "/group"},
                 {"crisp", "id"},
                 {"InviteLink", inviteLink.toStdString()},
                 {"UpdateUrl", base + "/u.json"},
                 {"notice", 1},
                 {"exchange", exchange},
                 {"TrafficDetails", 1},
                 {"OnlineTicket", 1},
                 {"hosts", Json::array({base})},
                 {"Carousel", Json::array()},
                 {"Authentication", ""}};
    standin().script(QStringLiteral("/config.b64"), 200, dumpJsonUtf8(c).toBase64(), -1);
    // Fetched here, so the cache is filled on return.
    runTask(config->fetchConfig());
}

} // namespace tw::test
