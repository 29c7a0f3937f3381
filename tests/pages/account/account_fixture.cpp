#include "account_fixture.h"

#include "run_task.h"

#include <QCoreApplication>
#include <QFile>

namespace tw::test {

QCoro::Task<void> FakePageClock::delay(QObject *owner, std::chrono::milliseconds wait) {
    Completer<bool> done;
    m_waits.push_back({owner, m_now + wait, done});
    QCoro::Task<bool> waiting = done.future();
    co_await waiting;
}

void FakePageClock::advance(std::chrono::milliseconds step) {
    m_now += step;
    // Completing a wait may add the next one: take the due ones first.
    std::vector<Wait> due;
    for (auto it = m_waits.begin(); it != m_waits.end();) {
        if (it->due <= m_now) {
            due.push_back(*it);
            it = m_waits.erase(it);
        } else {
            ++it;
        }
    }
    for (auto &wait : due)
        if (wait.owner)
            wait.done.complete(true);
}

int FakePageClock::pending() const {
    int count = 0;
    for (const auto &wait : m_waits)
        count += wait.owner ? 1 : 0;
    return count;
}

void AccountTest::SetUp() {
    ASSERT_TRUE(dir.isValid());
    standin().reset();
    api = new ApiService;
    config = new ConfigService(api);
    api->setConfigService(config);
    api->setRetryUnit(std::chrono::milliseconds(5));
    fixConfigSources();
    preferences = std::make_unique<Preferences>(dir.filePath(QStringLiteral("prefs.json")), &store);
}

void AccountTest::TearDown() {
    preferences->flush();
    startup.complete(true);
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

AccountServices AccountTest::services() {
    AccountServices s;
    s.api = api;
    s.config = config;
    s.preferences = preferences.get();
    s.delay = [this](QObject *owner, std::chrono::milliseconds wait) {
        return clock.delay(owner, wait);
    };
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
        calls << QStringLiteral("offer:") + QString::fromStdString(offer.value("version", ""));
    };
    s.updateTray = [this] { calls << QStringLiteral("tray"); };
    s.openHomeOnDashboard = [this] { calls << QStringLiteral("dashboard"); };
    s.resetTo = [this](const QString &route) { calls << QStringLiteral("reset:") + route; };
    return s;
}

void AccountTest::remember(bool autoLogin, bool rememberAccount, const QString &email,
                           const QString &password) {
    runTask(preferences->setBool(QStringLiteral("autoLogin"), autoLogin));
    runTask(preferences->setBool(QStringLiteral("rememberAccount"), rememberAccount));
    runTask(preferences->setString(QStringLiteral("email"), email));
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
    preferences->flush();
    QFile file(dir.filePath(QStringLiteral("prefs.json")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace tw::test
