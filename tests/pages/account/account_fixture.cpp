#include "account_fixture.h"

#include "run_task.h"

#include <QCoreApplication>
#include <QFile>

namespace tw::test {

void AccountTest::SetUp() {
    ASSERT_TRUE(dir.isValid());
    standin().reset();
    api = new ApiService;
    config = new ConfigService(api);
    // The two services need each other: the configuration service takes the client when built, and
    // the client is told about it afterwards.
    api->setConfigService(config);
    // Failing attempts are repeated within milliseconds, so tests of a broken configuration end
    // quickly.
    api->setRetryUnit(std::chrono::milliseconds(5));
    fixConfigSources();
    preferences = std::make_unique<Preferences>(dir.filePath(QStringLiteral("prefs.json")), &store);
    AppState state;
    state.pageLabel = PageLabel::profile; // so that a sign-in's first page shows
    appStore = std::make_unique<AppStore>(Config{}, state);
    appStore->currentPageLabel().subscribe(appStore.get(), [this](const PageLabel &label) {
        if (label == PageLabel::dashboard)
            calls << QStringLiteral("dashboard");
    });
}

void AccountTest::TearDown() {
    // Every step still waiting resumes, finds its page gone and ends.
    startup.complete(true);
    clock.advance(std::chrono::hours(1));
    drainEvents();
    // Comes last because the steps resumed above may still have stored something.
    preferences->flush();
}

void AccountTest::fixConfigSources() {
    PanelSettings s;
    s.configSources = {standin().base() + QStringLiteral("/config.b64")};
    config->setSettings(s);
}

void AccountTest::breakConfigSources() {
    PanelSettings s;
    s.configSources = {QStringLiteral("http://127.0.0.1:%1/config.b64").arg(closedPort())};
    config->setSettings(s);
}

ScreenContext AccountTest::context() {
    ScreenContext c;
    c.store = appStore.get();
    c.api = api;
    c.config = config;
    c.preferences = preferences.get();
    c.clock = &clock;
    ScreenShell &s = c.shell;
    // A coroutine lambda reads its captures from the closure, not from its own frame, so the
    // stored function must outlive a wait in progress.
    s.waitForStartup = [this]() -> QCoro::Task<void> {
        if (startupDone)
            co_return;
        QCoro::Task<bool> waiting = startup.future();
        co_await waiting;
    };
    s.checkForUpdate = [this]() -> QCoro::Task<std::optional<Json>> {
        calls << QStringLiteral("updateCheck");
        co_return updateOffer;
    };
    s.offerUpdate = [this](const Json &offer) {
        // An offer without a version is recorded as "offer:" with nothing after it.
        calls << QStringLiteral("offer:") + QString::fromStdString(offer.value("version", ""));
    };
    s.updateTray = [this] { calls << QStringLiteral("tray"); };
    c.routes = recordingRoutes();
    return c;
}

namespace {

// Stands for a route that was closed without a result.
[[nodiscard]] QCoro::Task<std::optional<std::any>> closedAtOnce() {
    co_return std::nullopt;
}

} // namespace

ScreenRoutes AccountTest::recordingRoutes() {
    ScreenRoutes routes;
    routes.open = [this](const QWidget *, const QString &route, const QVariant &) {
        calls << QStringLiteral("open:") + route;
        return closedAtOnce();
    };
    routes.resetTo = [this](const QWidget *, const QString &route) {
        calls << QStringLiteral("reset:") + route;
    };
    return routes;
}

void AccountTest::remember(bool autoLogin, bool rememberAccount, const QString &email,
                           const QString &password) {
    runTask(preferences->setBool(QStringLiteral("autoLogin"), autoLogin));
    runTask(preferences->setBool(QStringLiteral("rememberAccount"), rememberAccount));
    runTask(preferences->setString(QStringLiteral("email"), email));
    // An empty password leaves the credential store untouched; it does not clear an earlier entry.
    if (!password.isEmpty())
        store.setEntry(Preferences::passwordCredentialKey(), password);
}

std::optional<bool> AccountTest::storedBool(const QString &key) {
    return runTask(preferences->getBool(key));
}

std::optional<QString> AccountTest::storedEmail() {
    return runTask(preferences->getString(QStringLiteral("email")));
}

std::optional<QString> AccountTest::storedPassword() const {
    return store.entry(Preferences::passwordCredentialKey());
}

QByteArray AccountTest::preferencesFileText() const {
    // Written out first, so that the file shows what was set so far; a file that cannot be opened
    // gives an empty text.
    preferences->flush();
    QFile file(dir.filePath(QStringLiteral("prefs.json")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace tw::test
