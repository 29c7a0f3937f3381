// Start-up loading over a temporary preferences file, the engine's parameter
// records, the fixed TUN routes and the User-Agent of downloads.
#include "clash/clash_message.h"
#include "l10n/message_lookup.h"
#include "log/common_print.h"
#include "process_wide_environment.h"
#include "providers/app_store.h"
#include "providers/bypass_private_routes.h"
#include "providers/engine_params.h"
#include "providers/startup_loader.h"
#include "store_fixture.h"

#include "models/qt_json.h"
#include "system/preferences.h"
#include "system/request.h"

#include "log_capture.h"
#include "run_task.h"

#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tw;
using namespace tw::test;

namespace {
// The code under test logs and fans engine events out through the app's
// process-wide objects.
const auto *const kProvidersStartupTestEnvironment = ::testing::AddGlobalTestEnvironment(
    new tw::test::ProcessWideEnvironment<tw::l10n::MessageLookup, tw::CommonPrint,
                                         tw::ClashMessage>);

// Each test gets its own temporary directory, and load() builds a new Preferences each time. What
// a test writes therefore reaches the loader through the file and not through an object kept in
// memory.
class StartupTest : public ::testing::Test {
protected:
    QString path() const { return dir.filePath(QStringLiteral("shared_preferences.json")); }

    // A failed ASSERT leaves the function it stands in, so it ends this helper but not the test
    // that called it. The file is closed when it goes out of scope, so its contents are on disk
    // before a load reads them.
    void writeFile(const QJsonObject &object) {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(object).toJson());
    }
    // EXPECT is used because ASSERT needs a function that returns void. If the file can't be
    // opened, the result is an empty object.
    QJsonObject readFile() const {
        QFile file(path());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(file.readAll()).object();
    }
    // The preferences and the loader are locals, so the task is run to its end here; returning the
    // task itself would leave it with dangling references.
    StartupResult load() {
        Preferences preferences(path(), nullptr);
        StartupLoader loader(preferences);
        return runTask(loader.load());
    }

    // Removed with its contents, backups included, when the fixture is destroyed.
    QTemporaryDir dir;
};

TEST_F(StartupTest, NoStoredSettingsGiveTheDefaults) {
    const StartupResult result = load();
    EXPECT_EQ(result.config, Config{});
    EXPECT_EQ(result.config.themeProps, defaultThemeProps());
    EXPECT_FALSE(result.movedLegacyEngineSettings);
    EXPECT_EQ(result.locale, LocaleId::system());
    // Loading with nothing stored must not create the file either.
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(StartupTest, UnreadableSettingsGiveTheDefaultsAndAreKeptAside) {
    // The config entry is a string that itself holds JSON text. The file around it is valid here;
    // just the inner text can't be parsed.
    writeFile({{"config", "{not json"}});
    const StartupResult result = load();
    EXPECT_EQ(result.config, Config{});
    QFile backup(path() + QStringLiteral(".bak"));
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    // The backup holds the text of the entry, not the whole preferences file.
    EXPECT_EQ(backup.readAll(), QByteArray("{not json"));
}

TEST_F(StartupTest, ASettingOfTheWrongKindCostsOnlyItself) {
    // The settings fill the fields that are damaged below and others that are not, such as
    // mixedPort, so the comparison covers both what is lost and what must stay.
    Config stored;
    stored.profiles = {Profile::normal(QStringLiteral("Home"), QStringLiteral("https://sub"))};
    stored.currentProfileId = QStringLiteral("data");
    stored.hotKeyActions = {HotKeyAction{HotAction::tun, 458756, {KeyboardModifier::alt}}};
    stored.themeProps.themeMode = ThemeMode::dark;
    stored.patchClashConfig.mixedPort = 7111;
    struct Case {
        const char *key;
        Json value;
        // Applied to a copy of the stored settings, this gives the expected result: one field back
        // at its default.
        std::function<void(Config &)> lost;
    };
    // Each value has the wrong JSON kind for its key: a string or a number where a list belongs,
    // an array where an object belongs. In the profiles case currentProfileId must still be
    // "data", although the list it refers to is gone.
    const Case cases[] = {
        {"profiles", "x", [](Config &c) { c.profiles.clear(); }},
        {"hotKeyActions", 5, [](Config &c) { c.hotKeyActions.clear(); }},
        {"themeProps", Json::array(), [](Config &c) { c.themeProps = defaultThemeProps(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        Json damaged = stored.toJson();
        damaged[c.key] = c.value;
        const QString text = QString::fromUtf8(dumpJsonUtf8(damaged));
        writeFile({{"config", text}});
        // The cases share one directory, so a backup left by the previous case could otherwise
        // satisfy the check below.
        QFile::remove(path() + QStringLiteral(".bak"));
        // A new capture for each case keeps the message of an earlier one from matching.
        LogCapture log;
        const StartupResult result = load();
        EXPECT_EQ(result.config, copyWith(stored, c.lost));
        // The colon directly after the key shows that this key is the last one listed before it.
        EXPECT_TRUE(log.contains(QStringLiteral("these took their defaults: %1:").arg(c.key)));
        QFile backup(path() + QStringLiteral(".bak"));
        ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
        // The whole damaged text is kept, including the fields that could still be read.
        EXPECT_EQ(backup.readAll(), text.toUtf8());
    }
}

TEST_F(StartupTest, EarlierEngineSettingsMoveIntoTheSettingsAndAreStored) {
    Config stored;
    stored.overrideDns = true;
    ClashConfig legacy;
    legacy.mixedPort = 7111;
    legacy.globalUa = QStringLiteral("legacy-ua");
    // The earlier engine settings sit under a key of their own, beside the config entry. The
    // config entry carries overrideDns, so the test also sees that the move does not replace the
    // rest of the settings.
    writeFile({{"config", QString::fromUtf8(storedConfigText(stored))},
               {"clash_config", dumpJson(legacy.toJson())}});

    const StartupResult result = load();
    EXPECT_TRUE(result.movedLegacyEngineSettings);
    EXPECT_FALSE(result.unsaved);
    EXPECT_EQ(result.config.patchClashConfig, legacy);
    EXPECT_TRUE(result.config.overrideDns);

    const QJsonObject file = readFile();
    // With the old key gone, a later start finds nothing to move and can't overwrite newer engine
    // settings with the old ones.
    EXPECT_FALSE(file.contains("clash_config"));
    // A second Preferences reads the file again, so the values checked here come from disk and not
    // from the instance that did the move.
    Preferences again(path(), nullptr);
    const std::optional<Config> reread = runTask(again.getConfig());
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->patchClashConfig, legacy);
    EXPECT_TRUE(reread->overrideDns);
}

TEST_F(StartupTest, UnreadableEarlierEngineSettingsAreLeftAlone) {
    writeFile({{"clash_config", "[broken"}});
    const StartupResult result = load();
    EXPECT_FALSE(result.movedLegacyEngineSettings);
    EXPECT_EQ(result.config, Config{});
    // Text that can't be parsed stays under its old key unchanged, and the load reports no move.
    EXPECT_EQ(readFile().value("clash_config").toString(), QStringLiteral("[broken"));
}

TEST(StartupLocale, AStoredLocaleThatIsNoLocaleFallsBackToTheSystems) {
    struct Case {
        std::optional<QString> stored;
        std::optional<LocaleId> expected; // none: the system's
    };
    // Two parts are read as language and region, three as language, script and region, so
    // "zh_Hant_TW" gives zh, Hant and TW. A region may be digits, as in "es_419", but a language
    // may not, as "12" shows. Four parts, or characters such as ";" and a space, make the text no
    // locale.
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {"en", LocaleId{"en", {}, std::nullopt}},
        {"zh_CN", LocaleId{"zh", {}, QStringLiteral("CN")}},
        {"zh_Hant_TW", LocaleId{"zh", "Hant", QStringLiteral("TW")}},
        {"es_419", LocaleId{"es", {}, QStringLiteral("419")}},
        {"", std::nullopt},
        {"a_b_c_d", std::nullopt},
        {"en_US;rm -rf", std::nullopt},
        {"12", std::nullopt},
    };
    for (const Case &c : cases) {
        Config config;
        config.appSetting.locale = c.stored;
        EXPECT_EQ(StartupLoader::localeFor(config), c.expected.value_or(LocaleId::system()))
            << c.stored.value_or("<none>").toStdString();
    }
}

TEST(EngineParams, UpdateParamsFollowTheRouteModeAndTheCurrentProfile) {
    Config config;
    config.patchClashConfig.tun.routeAddress = {QStringLiteral("10.1.0.0/16")};
    config.appSetting.testUrl = QStringLiteral("http://test");
    config.overrideDns = true;

    // The route mode is still the default here, so the route address set above is replaced by the
    // fixed bypass routes. With no current profile the id is an empty string and the selected map
    // is empty.
    UpdateConfigParams params = updateConfigParamsFor(config, QStringLiteral("ua"));
    EXPECT_EQ(params.profileId, QString());
    EXPECT_TRUE(params.params.selectedMap.isEmpty());
    EXPECT_FALSE(params.params.isPatch);
    EXPECT_TRUE(params.params.overrideDns);
    EXPECT_EQ(params.params.testUrl, QStringLiteral("http://test"));
    EXPECT_EQ(params.config.tun.routeAddress, bypassPrivateRouteAddress());
    EXPECT_EQ(params.config.globalUa, QStringLiteral("ua"));

    config.networkProps.routeMode = RouteMode::config;
    config.currentProfileId = QStringLiteral("p");
    config.profiles = {profile("p", "Home", {{"Proxy", "A"}})};
    // The last argument comes back as isPatch; the call above leaves it out and gets false.
    params = updateConfigParamsFor(config, QStringLiteral("ua"), true);
    EXPECT_EQ(params.config.tun.routeAddress, config.patchClashConfig.tun.routeAddress);
    EXPECT_EQ(params.profileId, QStringLiteral("p"));
    EXPECT_EQ(params.params.selectedMap, (OrderedMap<QString, QString>{{"Proxy", "A"}}));
    EXPECT_TRUE(params.params.isPatch);

    // In the config route mode an empty list is passed on as it is and does not fall back to the
    // fixed routes.
    config.patchClashConfig.tun.routeAddress.clear();
    EXPECT_TRUE(updateConfigParamsFor(config, QString()).config.tun.routeAddress.isEmpty());
}

TEST(EngineParams, TheFirstCoreStateCarriesTheBypassDomains) {
    Config config;
    // The profile has no label, so its id serves as the current profile's name.
    config.profiles = {profile("id-only")};
    config.currentProfileId = QStringLiteral("id-only");
    config.networkProps.bypassDomain = {QStringLiteral("corp.example")};
    const CoreState core = coreStateFor(config);
    EXPECT_EQ(core.currentProfileName, QStringLiteral("id-only"));
    EXPECT_EQ(core.bypassDomain, config.networkProps.bypassDomain);
    EXPECT_EQ(core.vpnProps, config.vpnProps);
}

TEST(EngineParams, UserAgentIsTheEngineSettingsOrTheAppsOwn) {
    auto store = makeStore();
    EngineParams engine(*store, QStringLiteral("1.2.3"));
    // With no globalUa in the settings, the User-Agent is built from the version given to the
    // constructor.
    EXPECT_EQ(engine.ua(), QStringLiteral("Veltrane/v1.2.3 clash-verge Platform/windows"));
    EXPECT_EQ(engine.getUpdateConfigParams().config.globalUa, engine.ua());
    store->patchClashConfig().updateState([](ClashConfig c) -> std::optional<ClashConfig> {
        c.globalUa = QStringLiteral("custom/1");
        return c;
    });
    // The same EngineParams object now gives the new value, so it looks the setting up on each
    // call and keeps no copy from construction.
    EXPECT_EQ(engine.ua(), QStringLiteral("custom/1"));
    EXPECT_EQ(engine.getUpdateConfigParams().config.globalUa, QStringLiteral("custom/1"));
}

// Answers one HTTP request with an empty 200 and keeps its head.
class OneShotServer : public QTcpServer {
public:
    OneShotServer() {
        // No port is given, so the system picks a free one; the test asks serverPort() for it.
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *socket = nextPendingConnection();
            // The socket is the context object of this connection, so the handler goes away
            // together with the socket.
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                // The head may arrive in several pieces. They are collected until the blank line
                // that ends it, and the answer is sent after that.
                head += socket->readAll();
                if (head.contains("\r\n\r\n"))
                    socket->write(
                        "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            });
        });
    }
    QByteArray head;
};

TEST(EngineParams, SubscriptionDownloadsSendTheCurrentUserAgent) {
    auto store = makeStore();
    EngineParams engine(*store, QStringLiteral("1.2.3"));
    Request request;
    // Installed before the setting changes below. The request must send the new value, so the
    // User-Agent has to be looked up when the request is made.
    engine.installUserAgent(request);
    store->patchClashConfig().updateState([](ClashConfig c) -> std::optional<ClashConfig> {
        c.globalUa = QStringLiteral("from-settings/2");
        return c;
    });
    OneShotServer server;
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/sub").arg(server.serverPort()));
    const HttpResponse response = runTask(request.getFileResponseForUrl(url, 1024 * 1024));
    EXPECT_EQ(response.statusCode, 200);
    // HTTP header names are case-insensitive, so the head is compared in lower case.
    EXPECT_TRUE(server.head.toLower().contains("user-agent: from-settings/2"))
        << server.head.toStdString();
}

// The fixed routes are exactly the shortest cover of everything outside the
// excluded ranges, computed here from the ranges themselves.
TEST(BypassPrivateRoutes, AreTheShortestCoverOutsideThePrivateRanges) {
    using U = unsigned __int128;
    // An address range written as a route: its first address and its prefix length.
    struct Block {
        U start;
        int prefix;
    };
    const auto cover = [](U start, U end, int bits) { // [start, end)
        QList<Block> blocks;
        while (start < end) {
            int size = 0; // log2 of the block
            // The size stays below bits, which keeps the shift inside the 128-bit type. A start of
            // 0 passes the alignment test for any size, so there the remaining length sets the
            // limit.
            while (size + 1 < bits && (start & ((U(1) << (size + 1)) - 1)) == 0 &&
                   end - start >= (U(1) << (size + 1)))
                ++size;
            blocks.append({start, bits - size});
            start += U(1) << size;
        }
        return blocks;
    };
    // Walks the excluded ranges and covers the gap before each one. They must be in ascending
    // order and must not overlap, because next moves just forward.
    const auto complement = [&](QList<std::pair<U, int>> excluded, int bits) {
        QList<Block> out;
        U next = 0;
        // The last address, not one past it: 2^128 does not fit into U.
        const U top = bits == 128 ? ~U(0) : (U(1) << bits) - 1;
        for (const auto &[start, prefix] : excluded) {
            out += cover(next, start, bits);
            const U size = U(1) << (bits - prefix);
            next = start + size;
            if (next == 0 || next - 1 == top)
                return out;
        }
        out += cover(next, top, bits);
        out.append({top, bits});
        return out;
    };
    const auto v4 = [](U a, U b, U c, U d) { return (a << 24) | (b << 16) | (c << 8) | d; };
    const auto v6 = [](quint16 first) { return U(first) << 112; };
    const QList<Block> expected4 = complement({{v4(0, 0, 0, 0), 8},
                                               {v4(10, 0, 0, 0), 8},
                                               {v4(127, 0, 0, 0), 8},
                                               {v4(169, 254, 0, 0), 16},
                                               {v4(172, 16, 0, 0), 12},
                                               {v4(192, 168, 0, 0), 16},
                                               {v4(224, 0, 0, 0), 4},
                                               {v4(255, 255, 255, 255), 32}},
                                              32);
    // Six blocks, with prefixes 1 to 6, cover the space below fc00::, then come fe00::/9 and
    // fec0::/10, which makes the eight expected below.
    const QList<Block> expected6 =
        complement({{v6(0xfc00), 7}, {v6(0xfe80), 10}, {v6(0xff00), 8}}, 128);

    QList<Block> actual4;
    QList<Block> actual6;
    for (const QString &route : bypassPrivateRouteAddress()) {
        // A route that can't be parsed gives a null address, which the next line catches.
        const auto [address, prefix] = QHostAddress::parseSubnet(route);
        ASSERT_FALSE(address.isNull()) << route.toStdString();
        if (address.protocol() == QAbstractSocket::IPv4Protocol) {
            ASSERT_TRUE(actual6.isEmpty()) << "IPv4 blocks come first";
            actual4.append({U(address.toIPv4Address()), prefix});
        } else {
            const Q_IPV6ADDR raw = address.toIPv6Address();
            // The bytes come most significant first, so shifting them in one by one gives a number
            // that can be compared with the computed starts.
            U value = 0;
            for (int i = 0; i < 16; ++i)
                value = (value << 8) | raw[i];
            actual6.append({value, prefix});
        }
    }
    // Compares position by position, so the routes must also be in ascending order. Block has no
    // equality operator of its own.
    const auto same = [](const QList<Block> &a, const QList<Block> &b) {
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i)
            if (a[i].start != b[i].start || a[i].prefix != b[i].prefix)
                return false;
        return true;
    };
    EXPECT_EQ(actual4.size(), 74);
    EXPECT_EQ(actual6.size(), 8);
    EXPECT_TRUE(same(actual4, expected4));
    EXPECT_TRUE(same(actual6, expected6));
}

} // namespace
