// App links: the command line, the hand-over from a second launch over the
// local socket, and what reaches the import.
#include "shell/app_links.h"

#include "shell_test_support.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QUuid>

#include <gtest/gtest.h>

using namespace tw;

namespace {

// These tests follow an app link from the argument list to the import callback, over a real local
// socket. A launch that doesn't hold the lock sends its link as one line to the running copy's
// AppLinkServer, and LinkManager passes on the web address inside it. Tests that open a server
// take a random name, so parallel runs don't meet on one socket. What crosses the socket is
// awaited with waitUntil or drainEvents, and a LogCapture is made before the step whose log line
// is checked.
QString uniqueServerName() {
    return QStringLiteral("tidewell-test-") + QUuid::createUuid().toString(QUuid::Id128);
}

} // namespace

TEST(AppLinks, TheServerNameIsTheUsersOwn) {
    const QString name = appLinkServerName();
    EXPECT_EQ(name, appLinkServerName());
    // fileName() takes the part after the last slash, so the check fits both a bare name and a
    // full socket path.
    EXPECT_TRUE(QFileInfo(name).fileName().startsWith(QStringLiteral("tidewell-links-")));
#ifdef Q_OS_UNIX
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // The added slash makes this a test for the directory itself: without it a sibling such as
    // /run/user/1000x would match /run/user/1000.
    EXPECT_TRUE(name.startsWith(runtime + QLatin1Char('/'))) << name.toStdString();
#endif
}

TEST(AppLinks, TheLinkOnTheCommandLine) {
    struct Case {
        QStringList arguments;
        std::optional<QString> link;
    };
    // The link comes back as it was typed, with its percent signs still encoded; decoding is left
    // to installConfigUrl. It need not be the first argument, as the case with --flag shows.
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
    // Checked once after the loop, so it shows that a refusal was logged but not which case logged
    // it.
    EXPECT_TRUE(log.contains(QStringLiteral("app link refused")));
}

TEST(AppLinks, ASecondLaunchHandsItsLinkToTheFirstAndEnds) {
    const QString name = uniqueServerName();
    AppLinkServer server(name);
    // The argument is the link this launch was started with. No LinkManager exists yet, so the
    // server has to hold it.
    ASSERT_TRUE(
        server.listen(QStringLiteral("tidewell://install-config?url=https%3A%2F%2Fown.example")));
    LinkManager links(server);
    QStringList imported;
    tw::test::LogCapture log;
    // The held link is handed over during this call: the list is compared right after it, with no
    // wait in between.
    links.initAppLinksListen([&](const QString &url) { imported << url; });
    EXPECT_TRUE(log.contains(QStringLiteral("initAppLinksListen")));
    // The launch's own link was waiting for the listener.
    EXPECT_EQ(imported, QStringList{QStringLiteral("https://own.example")});

    const QStringList second{
        QStringLiteral("Tidewell"),
        QStringLiteral("tidewell://install-config?url=https%3A%2F%2Fsecond.example%2Fs%3Fk%3D1")};
    // The result is the exit code to end with, or nullopt when the launch should carry on; the
    // first argument says whether it holds the lock.
    EXPECT_EQ(handOverToRunningCopy(false, second, name), 0);
    EXPECT_TRUE(tw::test::waitUntil([&] { return imported.size() == 2; }));
    EXPECT_EQ(imported.value(1), QStringLiteral("https://second.example/s?k=1"));
    // The log names the link without its query (it may carry a token).
    EXPECT_TRUE(log.contains(QStringLiteral("onAppLink: tidewell://install-config")));
    // k%3D1 is the query as it travels inside the link, still encoded, so finding it would mean
    // the whole link was logged.
    EXPECT_FALSE(log.contains(QStringLiteral("k%3D1")));

    // A launch that holds the lock goes on; one without a link just ends.
    EXPECT_EQ(handOverToRunningCopy(true, second, name), std::nullopt);
    EXPECT_EQ(handOverToRunningCopy(false, {QStringLiteral("Tidewell")}, name), 0);
}

TEST(AppLinks, LinksWaitUntilSomeoneListensAndStopAfterDestroy) {
    const QString name = uniqueServerName();
    AppLinkServer server(name);
    ASSERT_TRUE(server.listen());
    // Forwarding succeeds although nobody has subscribed: the server takes the line by itself and
    // keeps the link.
    ASSERT_TRUE(forwardAppLink(
        name, QStringLiteral("tidewell://install-config?url=https%3A%2F%2Fa.example"), 2000));
    // Lets the server read the line before the LinkManager exists, so that the link really has to
    // wait.
    tw::test::drainEvents();
    LinkManager links(server);
    QStringList imported;
    links.initAppLinksListen([&](const QString &url) { imported << url; });
    EXPECT_TRUE(tw::test::waitUntil([&] { return !imported.isEmpty(); }));
    EXPECT_EQ(imported, QStringList{QStringLiteral("https://a.example")});

    // destroy() ends the subscription but not the server, so the next forwardAppLink still
    // succeeds.
    links.destroy();
    EXPECT_FALSE(links.listening());
    ASSERT_TRUE(forwardAppLink(
        name, QStringLiteral("tidewell://install-config?url=https%3A%2F%2Fb.example"), 2000));
    tw::test::drainEvents();
    // Still one: b.example is held by the server and doesn't reach the old callback.
    EXPECT_EQ(imported.size(), 1);
    // A new subscription gets what came in between.
    links.initAppLinksListen([&](const QString &url) { imported << url; });
    EXPECT_TRUE(tw::test::waitUntil([&] { return imported.size() == 2; }));
    EXPECT_EQ(imported.value(1), QStringLiteral("https://b.example"));
}

TEST(AppLinks, ALineOver8KiBIsDroppedAndLogged) {
    const QString name = uniqueServerName();
    AppLinkServer server(name);
    ASSERT_TRUE(server.listen());
    LinkManager links(server);
    QStringList imported;
    links.initAppLinksListen([&](const QString &url) { imported << url; });
    tw::test::LogCapture log;

    // Exactly 8 KiB with its newline passes; one byte more does not.
    const QString prefix =
        QStringLiteral("tidewell://install-config?url=https%3A%2F%2Fa.example%2F");
    // The prefix is plain ASCII, so characters count as bytes. It has 56 of them, which leaves
    // 8192 - 1 - 56 = 8135 for the filler; the link is then 8191 bytes long and the newline makes
    // it 8192.
    const QString fits = prefix + QString(kAppLinkMaxLine - 1 - prefix.size(), QLatin1Char('x'));
    const QString tooLong = fits + QLatin1Char('y');
    // The long link goes first, while imported is still empty, so its wait is for the server
    // closing the connection. In the other order the wait for the long one would end at once.
    for (const QString &link : {tooLong, fits}) {
        QLocalSocket socket;
        socket.connectToServer(name);
        ASSERT_TRUE(socket.waitForConnected(2000));
        // Written through a bare socket because forwardAppLink refuses the long link itself, and
        // the server's own limit would then not be reached.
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
    // Set before listen() so that it holds for the first connection; with zero the test needn't
    // sit through a real waiting time.
    server.setReadTimeout(0);
    ASSERT_TRUE(server.listen());
    tw::test::LogCapture log;
    QLocalSocket socket;
    socket.connectToServer(name);
    ASSERT_TRUE(socket.waitForConnected(2000));
    // No newline follows, so to the server this is an unfinished line, whatever its text.
    socket.write("tidewell://install-config");
    // The result is left unchecked on purpose: with a zero timeout the server may already have
    // closed the connection.
    socket.waitForBytesWritten(2000);
    EXPECT_TRUE(
        tw::test::waitUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_TRUE(log.contains(QStringLiteral("sent no line")));
}
