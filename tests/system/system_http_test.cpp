// Process-wide HTTP settings (proxy rule, User-Agent) and the app's log line.
#include "base/process_wide.h"
#include "log/common_print.h"
#include "system/http_settings.h"

#include "system_fakes.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkProxyQuery>

using namespace tw;
using tw::test::LogCapture;

TEST(ProxyRule, LoopbackIsDirectAndSilent) {
    LogCapture log;
    EXPECT_EQ(handleFindProxy(QUrl(QStringLiteral("http://127.0.0.1:47890/ping")), {true, 7890}),
              QStringLiteral("DIRECT"));
    EXPECT_EQ(handleFindProxy(QUrl(QStringLiteral("http://127.0.0.1/x")), {false, 7890}),
              QStringLiteral("DIRECT"));
    EXPECT_TRUE(log.lines.isEmpty());
}

TEST(ProxyRule, OtherHostsFollowTheEngine) {
    LogCapture log;
    const QUrl url(
        QStringLiteral("https://user:secret@panel.example.com:8443/api/v1/sub?token=abc#frag"));
    EXPECT_EQ(handleFindProxy(url, {true, 7890}), QStringLiteral("PROXY localhost:7890"));
    EXPECT_EQ(handleFindProxy(url, {false, 7890}), QStringLiteral("DIRECT"));
    ASSERT_EQ(log.lines.size(), 2);
    EXPECT_EQ(log.lines[0],
              QStringLiteral("[Client] find https://panel.example.com:8443/api/v1/sub proxy:true"));
    EXPECT_EQ(
        log.lines[1],
        QStringLiteral("[Client] find https://panel.example.com:8443/api/v1/sub proxy:false"));
}

TEST(ProxyRule, RuleTextsBecomeQtProxies) {
    const QNetworkProxy proxy = proxyForRule(QStringLiteral("PROXY localhost:7891"));
    EXPECT_EQ(proxy.type(), QNetworkProxy::HttpProxy);
    EXPECT_EQ(proxy.hostName(), QStringLiteral("localhost"));
    EXPECT_EQ(proxy.port(), 7891);
    for (const char *rule : {"DIRECT", "PROXY localhost", "PROXY :80", "PROXY h:0", "junk"})
        EXPECT_EQ(proxyForRule(QString::fromLatin1(rule)).type(), QNetworkProxy::NoProxy) << rule;
}

TEST(ProxyRule, FactoryAsksTheStateForEveryRequest) {
    ProxyRuleState state{false, 7890};
    RuleProxyFactory factory([&] { return state; });
    const QNetworkProxyQuery query(QUrl(QStringLiteral("http://example.com/")));
    EXPECT_EQ(factory.queryProxy(query).value(0).type(), QNetworkProxy::NoProxy);
    state = {true, 9000};
    const QNetworkProxy proxy = factory.queryProxy(query).value(0);
    EXPECT_EQ(proxy.type(), QNetworkProxy::HttpProxy);
    EXPECT_EQ(proxy.port(), 9000);
}

TEST(ProxyRule, InstalledRuleLivesAsLongAsItsSource) {
    const QNetworkProxyQuery query(QUrl(QStringLiteral("http://example.com/")));
    std::unique_ptr<QNetworkProxyFactory> factory = HttpOverrides::makeFactory();
    // Before the source is made, and after it is gone, the engine counts as
    // stopped: a worker's late request goes direct instead of stopping the app.
    EXPECT_FALSE(HttpOverrides::currentState().engineRunning);
    {
        ProcessWideInstance<ProxyRuleSource> source;
        EXPECT_FALSE(HttpOverrides::currentState().engineRunning);
        HttpOverrides::install([] { return ProxyRuleState{true, 9100}; });
        EXPECT_EQ(HttpOverrides::currentState().mixedPort, 9100);
        EXPECT_EQ(factory->queryProxy(query).value(0).port(), 9100);
        EXPECT_EQ(QNetworkProxyFactory::proxyForQuery(query).value(0).port(), 9100);
    }
    EXPECT_FALSE(HttpOverrides::currentState().engineRunning);
    EXPECT_EQ(factory->queryProxy(query).value(0).type(), QNetworkProxy::NoProxy);
    EXPECT_EQ(QNetworkProxyFactory::proxyForQuery(query).value(0).type(), QNetworkProxy::NoProxy);
    QNetworkProxyFactory::setApplicationProxyFactory(nullptr);
}

TEST(UserAgent, AppAndHelperTexts) {
    EXPECT_EQ(packageUa(QStringLiteral("1.2.3")),
              QStringLiteral("Veltrane/v1.2.3 clash-verge Platform/windows"));
    EXPECT_TRUE(helperClientUa().startsWith(QStringLiteral("Mozilla/5.0 (")));
    EXPECT_TRUE(helperClientUa().endsWith(QStringLiteral(") Lanternfly")));
}

TEST(CommonPrintTest, PrefixEvenForEmptyText) {
    LogCapture log;
    commonPrint().log(QString());
    commonPrint().log(QStringLiteral("hello"));
    EXPECT_EQ(log.lines,
              (QStringList{QStringLiteral("[Client] "), QStringLiteral("[Client] hello")}));
}

TEST(CommonPrintTest, BurstsArePacedButNothingIsDropped) {
    CommonPrint printer;
    QStringList printed;
    printer.setConsole([&](const QString &line) { printed << line; });
    const int total = CommonPrint::kPortionLines * 3 + 5;
    for (int i = 0; i < total; ++i)
        printer.log(QString::number(i));
    EXPECT_EQ(printed.size(), CommonPrint::kPortionLines); // the rest waits for the event loop
    QElapsedTimer clock;
    clock.start();
    while (printed.size() < total && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(printed.size(), total);
    for (int i = 0; i < total; ++i)
        EXPECT_EQ(printed[i], QStringLiteral("[Client] ") + QString::number(i));
}

TEST(CommonPrintTest, SecondInstanceStaysOutOfTheInAppLog) {
    CommonPrint printer;
    QStringList printed;
    QStringList logged;
    printer.setConsole([&](const QString &line) { printed << line; });
    QObject::connect(&printer, &CommonPrint::logged, [&](const QString &line) { logged << line; });
    printer.setMainInstance(false);
    printer.log(QStringLiteral("engine side"));
    EXPECT_EQ(printed, QStringList{QStringLiteral("[Client] engine side")});
    EXPECT_TRUE(logged.isEmpty());
}

TEST(CommonPrintTest, AConsoleThatLogsAgainDoesNotDeadlock) {
    // A Qt message handler routed back into the logger calls log() from the
    // console: it must find the logger's lock free. A deadlocked logger is
    // left behind (never destroyed), so the failure can be reported.
    auto *printer = new CommonPrint;
    auto printed = std::make_shared<QStringList>();
    auto reentered = std::make_shared<bool>(false);
    printer->setConsole([printer, printed, reentered](const QString &line) {
        *printed << line;
        if (!*reentered) {
            *reentered = true;
            printer->log(QStringLiteral("from the console"));
        }
    });
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    std::thread([printer, done] {
        printer->log(QStringLiteral("first"));
        done->set_value();
    }).detach();
    ASSERT_EQ(finished.wait_for(std::chrono::seconds(20)), std::future_status::ready)
        << "log() deadlocked in its console";
    EXPECT_EQ(*printed, (QStringList{QStringLiteral("[Client] first"),
                                     QStringLiteral("[Client] from the console")}));
    delete printer;
}
