// The engine manager as the application wires it: each engine event reaches
// the part it was handed (the store's lists, the controller's log, the
// window's transient messages), and the link's troubles are told only while
// the controller lives.

#include "controller_fixture.h"
#include "harness_engine_manager.h"

#include "clash/clash_service.h"
#include "models/log.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

QStringList logTexts(AppStore &store) {
    QStringList texts;
    for (const Log &log : store.logs().get().list())
        texts << log.payload().value_or(QString());
    return texts;
}

TEST(EngineManagerTest, EachEventReachesThePartItWasHandedTo) {
    test::ControllerHarness harness;
    ClashManager manager(test::engineManagerParts(harness));
    AppStore &store = harness.store();

    manager.onLog(Log(LogLevel::info, QStringLiteral("quiet line")));
    manager.onLog(Log(LogLevel::error, QStringLiteral("broken rule")));
    EXPECT_TRUE(logTexts(store).contains(QStringLiteral("quiet line")));
    EXPECT_TRUE(logTexts(store).contains(QStringLiteral("broken rule")));
    EXPECT_EQ(harness.ui.notifiers, QStringList{QStringLiteral("broken rule")})
        << "only an error's text is shown";

    Connection request;
    request.id = QStringLiteral("request-1");
    manager.onRequest(request);
    const QList<Connection> requests = store.requests().get().list();
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_EQ(requests.last().id, QStringLiteral("request-1"));

    ASSERT_NE(harness.service(), nullptr);
    emit harness.service()->engineStartFailed(QStringLiteral("cannot start"));
    EXPECT_EQ(harness.ui.notifiers.last(), QStringLiteral("cannot start"));

    // Once the controller is gone, the link's troubles are neither told nor
    // answered with a restart.
    harness.ui.notifiers.clear();
    harness.destroyController();
    emit harness.service()->linkError(QStringLiteral("link broken"));
    emit harness.service()->engineStartFailed(QStringLiteral("cannot start"));
    EXPECT_TRUE(harness.ui.notifiers.isEmpty());
}

} // namespace
} // namespace tw
