// App links: the command line, the hand-over from a second launch over the
// local socket, and what reaches the import.
#include "shell/app_links.h"

#include "shell_test_support.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QUuid>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace tw;

namespace {

QString uniqueServerName() {
    return QStringLiteral("tidewell-test-") + QUuid::createUuid().toString(QUuid::Id128);
}

// A link server of its own with a listener that collects what reaches the
// import.
struct ListeningLinks {
    QString name = uniqueServerName();
    AppLinkServer server{name};
    LinkManager links{server};
    QStringList imported;

    bool listen() {
        if (!server.listen())
            return false;
        links.initAppLinksListen([this](const QString &url) { imported << url; });
        return true;
    }
};

} // namespace

TEST(AppLinks, TheServerNameIsTheUsersOwn) {
    const QString name = appLinkServerName();
    EXPECT_EQ(name, appLinkServerName());
    EXPECT_TRUE(QFileInfo(name).fileName().startsWith(QStringLiteral("tidewell-links-")));
#ifdef Q_OS_UNIX
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    EXPECT_TRUE(name.startsWith(runtime + QLatin1Char('/'))) << name.toStdString();
#endif
}

TEST(AppLinks, TheLinkOnTheCommandLine) {
    struct Case {
        QStringList arguments;
        std::optional<QString> link;
    };
    const Case cases[] = {
        {{"Tidewell"}, std::nullopt},
        {{"Tidewell", "tidewell://install-config?url=https%3A%2F%2Fa.example%2Fs"},
         QStringLiteral("tidewell://install-config?url=https%3A%2F%2Fa.example%2Fs")},
        {{"Tidewell", "--engine-host", "quick"}, std::nullopt},
        {{"Tidewell", "--flag", "tidewell://install-config"},
         QStringLiteral("tidewell://install-config")},
        // A Windows path is no link, though "C:" looks like a scheme.
        {{"Tidewell", "C:\\Users\\me\\file.yaml"}, std::nullopt},
        {{"Tidewell", "plain words"}, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(appLinkFromArguments(c.arguments), c.link) << c.arguments.join(' ').toStdString();
}

TEST(AppLinks, OnlyAnInstallConfigLinkWithAWebAddressReachesTheImport) {
    tw::test::LogCapture log;
    struct Case {
        const char *link;
        std::optional<QString> url;
    };
    const Case cases[] = {
        {"tidewell://install-config?url=https%3A%2F%2Fsub.example.com%2Fapi%3Ftoken%3Dabc",
         QStringLiteral("https://sub.example.com/api?token=abc")},
        {"tidewell://install-config?url=http://plain.example/x",
         QStringLiteral("http://plain.example/x")},
        {"other://install-config?url=https%3A%2F%2Fa.example", QStringLiteral("https://a.example")},
        {"tidewell://open-page?url=https%3A%2F%2Fa.example", std::nullopt},
        {"tidewell://install-config?name=x", std::nullopt},
        {"tidewell://install-config?url=file%3A%2F%2F%2Fetc%2Fpasswd", std::nullopt},
        {"tidewell://install-config?url=javascript%3Aalert(1)", std::nullopt},
        {"tidewell://install-config?url=", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LinkManager::installConfigUrl(QString::fromUtf8(c.link)), c.url) << c.link;
    EXPECT_TRUE(log.contains(QStringLiteral("app link refused")));
}

TEST(AppLinks, ASecondLaunchHandsItsLinkToTheFirstAndEnds) {
    const QString name = uniqueServerName();
    AppLinkServer server(name);
    ASSERT_TRUE(
        server.listen(QStringLiteral("tidewell://install-config?url=https%3A%2F%2Fown.example")));
    LinkManager links(server);
    QStringList imported;
    tw::test::LogCapture log;
    links.initAppLinksListen([&](const QString &url) { imported << url; });
    EXPECT_TRUE(log.contains(QStringLiteral("initAppLinksListen")));
    // The launch's own link was waiting for the listener.
    EXPECT_EQ(imported, QStringList{QStringLiteral("https://own.example")});

    const QStringList second{
        QStringLiteral("Tidewell"),
        QStringLiteral("tidewell://install-config?url=https%3A%2F%2Fsecond.example%2Fs%3Fk%3D1")};
    EXPECT_EQ(handOverToRunningCopy(false, second, name), 0);
    EXPECT_TRUE(tw::test::waitUntil([&] { return imported.size() == 2; }));
    EXPECT_EQ(imported.value(1), QStringLiteral("https://second.example/s?k=1"));
    // The log names the link without its query (it may carry a token).
    EXPECT_TRUE(log.contains(QStringLiteral("onAppLink: tidewell://install-config")));
    EXPECT_FALSE(log.contains(QStringLiteral("k%3D1")));

    // A launch that holds the lock goes on; one without a link just ends.
    EXPECT_EQ(handOverToRunningCopy(true, second, name), std::nullopt);
    EXPECT_EQ(handOverToRunningCopy(false, {QStringLiteral("Tidewell")}, name), 0);
}

// Every second launch is announced, with a link or without: the running
// copy brings its window forward (a link's dialog would wait unseen in a
// hidden window), and the announcement comes before the link.
TEST(AppLinks, EverySecondLaunchIsAnnouncedBeforeItsLink) {
    struct Case {
        const char *name;
        QStringList arguments;
        QStringList seen;
    };
    const Case cases[] = {
        {"without a link", {QStringLiteral("Tidewell")}, {QStringLiteral("launch")}},
        {"with a link",
         {QStringLiteral("Tidewell"),
          QStringLiteral("tidewell://install-config?url=https%3A%2F%2Fa.example")},
         {QStringLiteral("launch"), QStringLiteral("https://a.example")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = uniqueServerName();
        AppLinkServer server(name);
        ASSERT_TRUE(server.listen());
        LinkManager links(server);
        QStringList seen;
        QObject::connect(&server, &AppLinkServer::anotherLaunch, &server,
                         [&seen] { seen << QStringLiteral("launch"); });
        links.initAppLinksListen([&seen](const QString &url) { seen << url; });
        EXPECT_EQ(handOverToRunningCopy(false, c.arguments, name), 0);
        EXPECT_TRUE(tw::test::waitUntil([&] { return seen.size() == c.seen.size(); }));
        tw::test::drainEvents();
        EXPECT_EQ(seen, c.seen);
    }
}

TEST(AppLinks, LinksWaitUntilSomeoneListensAndStopAfterDestroy) {
    const QString name = uniqueServerName();
    AppLinkServer server(name);
    ASSERT_TRUE(server.listen());
    ASSERT_TRUE(forwardAppLink(
        name, QStringLiteral("tidewell://install-config?url=https%3A%2F%2Fa.example"), 2000));
    tw::test::drainEvents();
    LinkManager links(server);
    QStringList imported;
    links.initAppLinksListen([&](const QString &url) { imported << url; });
    EXPECT_TRUE(tw::test::waitUntil([&] { return !imported.isEmpty(); }));
    EXPECT_EQ(imported, QStringList{QStringLiteral("https://a.example")});

    links.destroy();
    EXPECT_FALSE(links.listening());
    ASSERT_TRUE(forwardAppLink(
        name, QStringLiteral("tidewell://install-config?url=https%3A%2F%2Fb.example"), 2000));
    tw::test::drainEvents();
    EXPECT_EQ(imported.size(), 1);
    // A new subscription gets what came in between.
    links.initAppLinksListen([&](const QString &url) { imported << url; });
    EXPECT_TRUE(tw::test::waitUntil([&] { return imported.size() == 2; }));
    EXPECT_EQ(imported.value(1), QStringLiteral("https://b.example"));
}

// The running copy listens only after its first frame: a second launch in
// between keeps trying until it does.
TEST(AppLinks, ASecondLaunchBeforeTheServerListensStillHandsItsLinkOver) {
    const QString name = uniqueServerName();
    AppLinkServer server(name);
    LinkManager links(server);
    QStringList imported;
    links.initAppLinksListen([&](const QString &url) { imported << url; });

    std::atomic<bool> trying{false};
    std::atomic<bool> forwarded{false};
    std::thread second([&] {
        trying = true;
        forwarded = forwardAppLink(
            name, QStringLiteral("tidewell://install-config?url=https%3A%2F%2Fearly.example"),
            10000);
    });
    while (!trying)
        std::this_thread::yield();
    ASSERT_TRUE(server.listen());
    EXPECT_TRUE(tw::test::waitUntil([&] { return !imported.isEmpty(); }));
    second.join();
    EXPECT_TRUE(forwarded);
    EXPECT_EQ(imported, QStringList{QStringLiteral("https://early.example")});
}

TEST(AppLinks, ALineOver8KiBIsDroppedAndLogged) {
    ListeningLinks app;
    ASSERT_TRUE(app.listen());
    const QString &name = app.name;
    QStringList &imported = app.imported;
    tw::test::LogCapture log;

    // Exactly 8 KiB with its newline passes; one byte more does not.
    const QString prefix =
        QStringLiteral("tidewell://install-config?url=https%3A%2F%2Fa.example%2F");
    const QString fits = prefix + QString(kAppLinkMaxLine - 1 - prefix.size(), QLatin1Char('x'));
    const QString tooLong = fits + QLatin1Char('y');
    for (const QString &link : {tooLong, fits}) {
        QLocalSocket socket;
        socket.connectToServer(name);
        ASSERT_TRUE(socket.waitForConnected(2000));
        socket.write(link.toUtf8() + '\n');
        ASSERT_TRUE(socket.waitForBytesWritten(2000));
        EXPECT_TRUE(tw::test::waitUntil([&] {
            return socket.state() == QLocalSocket::UnconnectedState || !imported.isEmpty();
        }));
    }
    EXPECT_TRUE(tw::test::waitUntil([&] { return !imported.isEmpty(); }));
    EXPECT_TRUE(log.contains(QStringLiteral("app link over 8 KiB dropped")));
    ASSERT_EQ(imported.size(), 1);
    EXPECT_EQ(imported[0].size(),
              QStringLiteral("https://a.example/").size() + fits.size() - prefix.size());

    // The sender refuses such a link before sending it.
    EXPECT_FALSE(forwardAppLink(name, tooLong, 2000));
}

TEST(AppLinks, AConnectionWithoutALineIsDropped) {
    const QString name = uniqueServerName();
    AppLinkServer server(name);
    server.setReadTimeout(0);
    ASSERT_TRUE(server.listen());
    tw::test::LogCapture log;
    QLocalSocket socket;
    socket.connectToServer(name);
    ASSERT_TRUE(socket.waitForConnected(2000));
    socket.write("tidewell://install-config");
    socket.waitForBytesWritten(2000);
    EXPECT_TRUE(
        tw::test::waitUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_TRUE(log.contains(QStringLiteral("sent no line")));
}

TEST(AppLinks, ALineCutOffByTheSendersEndIsLoggedAndNotImported) {
    ListeningLinks app;
    ASSERT_TRUE(app.listen());
    tw::test::LogCapture log;
    {
        QLocalSocket socket;
        socket.connectToServer(app.name);
        ASSERT_TRUE(socket.waitForConnected(2000));
        socket.write("tidewell://install-config?url=https%3A%2F%2Fa.example");
        ASSERT_TRUE(socket.waitForBytesWritten(2000));
        socket.disconnectFromServer();
    }
    EXPECT_TRUE(
        tw::test::waitUntil([&] { return log.contains(QStringLiteral("before the line feed")); }));
    EXPECT_TRUE(log.contains(QStringLiteral("app link dropped: the sender ended before the line "
                                            "feed")));
    EXPECT_TRUE(app.imported.isEmpty());
}

TEST(AppLinks, TheLogNamesALinkWithoutItsUserInfoOrFragment) {
    ListeningLinks app;
    ASSERT_TRUE(app.listen());
    tw::test::LogCapture log;
    ASSERT_TRUE(
        forwardAppLink(app.name, QStringLiteral("tidewell://me:secret@install-config#frag"), 2000));
    ASSERT_TRUE(tw::test::waitUntil([&] { return log.contains(QStringLiteral("onAppLink")); }));
    EXPECT_TRUE(log.contains(QStringLiteral("onAppLink: tidewell://install-config")));
    for (const QString &line : log.lines) {
        EXPECT_FALSE(line.contains(QStringLiteral("secret"))) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("frag"))) << line.toStdString();
    }
}
