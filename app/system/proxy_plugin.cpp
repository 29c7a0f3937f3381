#include "system/proxy_plugin.h"

#include "common/process_wide.h"

#include "platform/system_proxy.h"
#include "system/common_print.h"
#include "system/windows.h"

#include <QStandardPaths>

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

GsettingsProxyPlatform::GsettingsProxyPlatform(CommandRunner *runner)
    : m_runner(runner) {
    if (!m_runner) {
        static ProcessCommandRunner processRunner;
        m_runner = &processRunner;
    }
}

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

QCoro::Task<std::optional<bool>> ProxyPlugin::startProxy(int port, QStringList bypassDomain) {
    try {
        co_return co_await m_platform->startProxy(port, bypassDomain);
    } catch (const std::exception &e) {
        commonPrint().log(QStringLiteral("startProxy error: ") + QString::fromUtf8(e.what()));
        throw;
    }
}

QCoro::Task<std::optional<bool>> ProxyPlugin::stopProxy() {
    try {
        co_return co_await m_platform->stopProxy();
    } catch (const std::exception &e) {
        commonPrint().log(QStringLiteral("stopProxy error: ") + QString::fromUtf8(e.what()));
        throw;
    }
}

ProxyPlugin &proxy() {
    return ProcessWide<ProxyPlugin>::get();
}

} // namespace tw
