#include "system/proxy_plugin.h"

#include "common/process_wide.h"

#include "common/error_text.h"
#include "log/common_print.h"
#include "platform/system_proxy.h"
#include "system/proxy_marker.h"
#include "system/windows.h"

#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>

namespace tw {

BackendProxyPlatform::BackendProxyPlatform(std::unique_ptr<platform::SystemProxyBackend> backend,
                                           QString name)
    : m_backend(std::move(backend))
    , m_name(std::move(name)) {}

BackendProxyPlatform::~BackendProxyPlatform() = default;

QCoro::Task<std::optional<bool>> BackendProxyPlatform::startProxy(int port,
                                                                  QStringList bypassDomain) {
    if (port <= 0 || port > 65535)
        throw ProxyPluginError(QStringLiteral("StartProxy: invalid port %1").arg(port));
    platform::SystemProxySetting setting;
    setting.enabled = true;
    setting.host = ProxyPlugin::kHost;
    setting.port = static_cast<std::uint16_t>(port);
    for (const QString &entry : bypassDomain)
        setting.bypass.push_back(entry.toStdString());
    std::string error;
    if (!m_backend->apply(setting, error))
        throw ProxyPluginError(QStringLiteral("StartProxy: ") + QString::fromStdString(error));
    co_return true;
}

QCoro::Task<std::optional<bool>> BackendProxyPlatform::stopProxy() {
    std::string error;
    if (!m_backend->apply(platform::SystemProxySetting{}, error))
        throw ProxyPluginError(QStringLiteral("StopProxy: ") + QString::fromStdString(error));
    co_return true;
}

QCoro::Task<std::optional<ProxyInForce>> BackendProxyPlatform::current() {
    const std::optional<platform::SystemProxySetting> setting = m_backend->current();
    if (!setting)
        co_return std::nullopt;
    co_return ProxyInForce{setting->enabled, QString::fromStdString(setting->host), setting->port};
}

GsettingsProxyPlatform::GsettingsProxyPlatform(CommandRunner *runner)
    : m_runner(runner) {
    if (!m_runner) {
        m_ownRunner = std::make_unique<ProcessCommandRunner>();
        m_runner = m_ownRunner.get();
    }
}

GsettingsProxyPlatform::~GsettingsProxyPlatform() = default;

bool GsettingsProxyPlatform::available() {
    return !QStandardPaths::findExecutable(QStringLiteral("gsettings")).isEmpty() &&
           !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
}

QString GsettingsProxyPlatform::variantStringArray(const QStringList &items) {
    QStringList quoted;
    for (QString item : items) {
        item.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('\''), QStringLiteral("\\'"));
        quoted << QLatin1Char('\'') + item + QLatin1Char('\'');
    }
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QCoro::Task<void> GsettingsProxyPlatform::set(QString schema, QString key, QString value) {
    const QStringList args{QStringLiteral("set"), schema, key, value};
    const CommandOutput out = co_await m_runner->run(QStringLiteral("gsettings"), args);
    if (out.exitCode != 0)
        throw ProxyPluginError(
            QStringLiteral("gsettings set %1 %2 failed (%3)").arg(schema, key).arg(out.exitCode));
}

QCoro::Task<QString> GsettingsProxyPlatform::get(QString schema, QString key) {
    const QStringList args{QStringLiteral("get"), schema, key};
    const CommandOutput out = co_await m_runner->run(QStringLiteral("gsettings"), args);
    if (out.exitCode != 0)
        throw ProxyPluginError(
            QStringLiteral("gsettings get %1 %2 failed (%3)").arg(schema, key).arg(out.exitCode));
    QString value = out.standardOutput.trimmed();
    if (value.size() >= 2 && value.startsWith(QLatin1Char('\'')) &&
        value.endsWith(QLatin1Char('\'')))
        value = value.mid(1, value.size() - 2);
    co_return value;
}

QCoro::Task<std::optional<ProxyInForce>> GsettingsProxyPlatform::current() {
    try {
        ProxyInForce inForce;
        inForce.enabled = co_await get(QStringLiteral("org.gnome.system.proxy"),
                                       QStringLiteral("mode")) == QLatin1String("manual");
        inForce.host =
            co_await get(QStringLiteral("org.gnome.system.proxy.http"), QStringLiteral("host"));
        inForce.port =
            (co_await get(QStringLiteral("org.gnome.system.proxy.http"), QStringLiteral("port")))
                .toInt();
        co_return inForce;
    } catch (const std::exception &e) {
        commonPrint().log(QStringLiteral("system proxy unreadable: ") +
                          QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<bool>> GsettingsProxyPlatform::startProxy(int port,
                                                                    QStringList bypassDomain) {
    if (port <= 0 || port > 65535)
        throw ProxyPluginError(QStringLiteral("StartProxy: invalid port %1").arg(port));
    const QString host = QStringLiteral("'%1'").arg(QLatin1String(ProxyPlugin::kHost));
    const QStringList kinds{QStringLiteral("http"), QStringLiteral("https"),
                            QStringLiteral("socks")};
    for (const QString &kind : kinds) {
        const QString schema = QStringLiteral("org.gnome.system.proxy.") + kind;
        co_await set(schema, QStringLiteral("host"), host);
        co_await set(schema, QStringLiteral("port"), QString::number(port));
    }
    co_await set(QStringLiteral("org.gnome.system.proxy"), QStringLiteral("ignore-hosts"),
                 variantStringArray(bypassDomain));
    co_await set(QStringLiteral("org.gnome.system.proxy"), QStringLiteral("mode"),
                 QStringLiteral("'manual'"));
    co_return true;
}

QCoro::Task<std::optional<bool>> GsettingsProxyPlatform::stopProxy() {
    co_await set(QStringLiteral("org.gnome.system.proxy"), QStringLiteral("mode"),
                 QStringLiteral("'none'"));
    co_return true;
}

ProxyPlugin::ProxyPlugin(QObject *parent)
    : ProxyPlugin(defaultPlatform(), parent) {}

ProxyPlugin::ProxyPlugin(std::unique_ptr<ProxyPlatform> platform, QObject *parent)
    : QObject(parent)
    , m_platform(std::move(platform)) {}

ProxyPlugin::~ProxyPlugin() = default;

void ProxyPlugin::setPlatform(std::unique_ptr<ProxyPlatform> platform) {
    if (platform)
        m_platform = std::move(platform);
}

std::unique_ptr<ProxyPlatform> ProxyPlugin::defaultPlatform() {
#ifdef Q_OS_WIN
    return std::make_unique<BackendProxyPlatform>(platform::makeInternetSettingsBackend(),
                                                  QStringLiteral("Internet Settings"));
#else
    if (GsettingsProxyPlatform::available())
        return std::make_unique<GsettingsProxyPlatform>();
    return std::make_unique<BackendProxyPlatform>(
        std::make_unique<platform::RecordingProxyBackend>(), QStringLiteral("recording"));
#endif
}

namespace {

// Off the UI thread. A marker that stays is only logged: the proxy setting
// itself is settled by then.
[[nodiscard]] QCoro::Task<void> removeMarker(ProxyMarker marker) {
    QFuture<QString> removing = QtConcurrent::run([marker] { return marker.remove(); });
    const QString error = co_await removing;
    if (!error.isEmpty())
        commonPrint().log(QStringLiteral("system proxy marker not removed: ") + error);
}

} // namespace

// One call at a time, in the order made: a call waits for the turns before
// its own and hands the turn on however it ends.
class ProxyPlugin::Turn {
public:
    explicit Turn(ProxyPlugin &plugin)
        : m_plugin(plugin)
        , m_number(plugin.m_nextTurn++) {}
    ~Turn() {
        ++m_plugin.m_turn;
        emit m_plugin.turnEnded();
    }
    QCoro::Task<void> wait() {
        while (m_plugin.m_turn != m_number)
            co_await qCoro(&m_plugin, &ProxyPlugin::turnEnded);
    }

private:
    ProxyPlugin &m_plugin;
    quint64 m_number;
};

QCoro::Task<std::optional<bool>> ProxyPlugin::startProxy(int port, QStringList bypassDomain) {
    Turn turn(*this);
    co_await turn.wait();
    try {
        if (!m_markerPath.isEmpty()) {
            const ProxyMarker marker(m_markerPath);
            const ProxyMarkerSetting setting{QString::fromLatin1(kHost), port, bypassDomain};
            QFuture<QString> writing =
                QtConcurrent::run([marker, setting] { return marker.write(setting); });
            const QString error = co_await writing;
            // The proxy is still set: the marker only guards against a crash.
            if (!error.isEmpty())
                commonPrint().log(QStringLiteral("system proxy marker not written: ") + error);
        }
        co_return co_await m_platform->startProxy(port, bypassDomain);
    } catch (const std::exception &e) {
        commonPrint().log(QStringLiteral("startProxy error: ") + QString::fromUtf8(e.what()));
        throw;
    }
}

QCoro::Task<std::optional<bool>> ProxyPlugin::stopProxy() {
    Turn turn(*this);
    co_await turn.wait();
    co_return co_await stopProxyInTurn();
}

QCoro::Task<std::optional<bool>> ProxyPlugin::stopProxyInTurn() {
    try {
        std::optional<bool> result = co_await m_platform->stopProxy();
        if (!m_markerPath.isEmpty()) {
            QCoro::Task<void> removing = removeMarker(ProxyMarker(m_markerPath));
            co_await removing;
        }
        co_return result;
    } catch (const std::exception &e) {
        commonPrint().log(QStringLiteral("stopProxy error: ") + QString::fromUtf8(e.what()));
        throw;
    }
}

QCoro::Task<LeftoverProxy> ProxyPlugin::clearLeftoverProxy() {
    Turn turn(*this);
    co_await turn.wait();
    if (m_markerPath.isEmpty())
        co_return LeftoverProxy::none;
    const ProxyMarker marker(m_markerPath);
    QFuture<std::optional<ProxyMarkerSetting>> reading =
        QtConcurrent::run([marker] { return marker.read(); });
    const std::optional<ProxyMarkerSetting> noted = co_await reading;
    if (!noted)
        co_return LeftoverProxy::none;
    const QString where = noted->host + QLatin1Char(':') + QString::number(noted->port);
    std::optional<ProxyInForce> now;
    try {
        now = co_await m_platform->current();
    } catch (...) {
        commonPrint().log(QStringLiteral("system proxy unreadable: ") +
                          describeError(std::current_exception()));
    }
    if (!now) {
        commonPrint().log(QStringLiteral("a system proxy an earlier run set (") + where +
                          QStringLiteral(") can't be checked; checked again next start"));
        co_return LeftoverProxy::unknown;
    }
    if (now->enabled && now->host == noted->host && now->port == noted->port) {
        try {
            co_await stopProxyInTurn();
        } catch (...) {
            // stopProxyInTurn logged it; the marker stays for the next start.
            co_return LeftoverProxy::unknown;
        }
        commonPrint().log(QStringLiteral("cleared the system proxy an earlier run left set (") +
                          where + QLatin1Char(')'));
        co_return LeftoverProxy::cleared;
    }
    commonPrint().log(QStringLiteral("the system proxy changed since an earlier run set it (") +
                      where + QStringLiteral("); left alone"));
    QCoro::Task<void> removing = removeMarker(marker);
    co_await removing;
    co_return LeftoverProxy::leftAlone;
}

ProxyPlugin &proxy() {
    return ProcessWide<ProxyPlugin>::get();
}

} // namespace tw
