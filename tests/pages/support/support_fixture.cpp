#include "support_fixture.h"

#include "run_task.h"

namespace tw::test {

void SupportTest::SetUp() {
    AccountTest::SetUp();
    api->updateBaseUrl(standin().api());
    runTask(api->login(standin().demoEmail(), standin().demoPassword()));
    context = reactive::Context::create();
    states = std::make_unique<AccountStates>(context, api);
}

void SupportTest::TearDown() {
    AccountTest::TearDown();
    states.reset();
}

SupportServices SupportTest::support() {
    SupportServices s;
    s.api = api;
    s.config = config;
    s.clock = &clock;
    s.account = states.get();
    s.preferences = preferences.get();
    s.updateTray = [this] { calls << QStringLiteral("tray"); };
    s.resetTo = [this](const QString &route) { calls << QStringLiteral("reset:") + route; };
    return s;
}

ScreenContext SupportTest::screens() {
    ScreenContext s;
    s.api = api;
    s.config = config;
    s.clock = &clock;
    s.makeClock = [this](QObject *) { return &clock; };
    s.preferences = preferences.get();
    s.shell.updateTray = [this] { calls << QStringLiteral("tray"); };
    s.routes.resetTo = [this](const QWidget *, const QString &route) {
        calls << QStringLiteral("reset:") + route;
    };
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
    runTask(config->fetchConfig());
}

} // namespace tw::test
