#pragma once

// The system-proxy plug-in: points the current user's system proxy at the
// engine's mixed port on 127.0.0.1 with a bypass list, and clears it again.
// ProxyPlugin forwards to the current platform implementation:
//   - Windows: the Internet Settings (registry and WinINet notification);
//   - Linux: the desktop's proxy settings through gsettings when present,
//     else a recording implementation that only remembers the setting.
// Failures of the platform side reach the caller as ProxyPluginError.
// Calls run one after another in the order made (they are not awaited by
// their callers, and an earlier call finishing last would leave its setting).
// With a marker path, a note of the setting is written before the proxy is
// set and removed after it is cleared (system/proxy_marker.h);
// clearLeftoverProxy runs at start-up, right after the single-instance lock.

#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <stdexcept>

namespace tw {

class CommandRunner;

class ProxyPluginError : public std::runtime_error {
public:
    explicit ProxyPluginError(const QString &message)
        : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// What the system's proxy setting is now.
struct ProxyInForce {
    bool enabled = false;
    QString host;
    int port = 0;
};

class ProxyPlatform {
public:
    virtual ~ProxyPlatform() = default;
    [[nodiscard]] virtual QCoro::Task<std::optional<bool>> startProxy(int port,
                                                                      QStringList bypassDomain) = 0;
    [[nodiscard]] virtual QCoro::Task<std::optional<bool>> stopProxy() = 0;
    // None when the setting can't be read.
    [[nodiscard]] virtual QCoro::Task<std::optional<ProxyInForce>> current() = 0;
    virtual QString name() const = 0;
};

// The Qt-free back ends of platform/system_proxy.h.
namespace platform {
class SystemProxyBackend;
}
class BackendProxyPlatform : public ProxyPlatform {
public:
    explicit BackendProxyPlatform(std::unique_ptr<platform::SystemProxyBackend> backend,
                                  QString name);
    ~BackendProxyPlatform() override;
    [[nodiscard]] QCoro::Task<std::optional<bool>> startProxy(int port,
                                                              QStringList bypassDomain) override;
    [[nodiscard]] QCoro::Task<std::optional<bool>> stopProxy() override;
    [[nodiscard]] QCoro::Task<std::optional<ProxyInForce>> current() override;
    QString name() const override { return m_name; }
    platform::SystemProxyBackend &backend() { return *m_backend; }

private:
    std::unique_ptr<platform::SystemProxyBackend> m_backend;
    QString m_name;
};

// The desktop's proxy settings (org.gnome.system.proxy) through gsettings.
class GsettingsProxyPlatform : public ProxyPlatform {
public:
    explicit GsettingsProxyPlatform(CommandRunner *runner = nullptr);
    ~GsettingsProxyPlatform() override;
    [[nodiscard]] QCoro::Task<std::optional<bool>> startProxy(int port,
                                                              QStringList bypassDomain) override;
    [[nodiscard]] QCoro::Task<std::optional<bool>> stopProxy() override;
    [[nodiscard]] QCoro::Task<std::optional<ProxyInForce>> current() override;
    QString name() const override { return QStringLiteral("gsettings"); }

    // Whether this machine has gsettings with the proxy schema.
    static bool available();
    // A GVariant text array: ['a', 'b'].
    static QString variantStringArray(const QStringList &items);

private:
    [[nodiscard]] QCoro::Task<void> set(QString schema, QString key, QString value);
    [[nodiscard]] QCoro::Task<QString> get(QString schema, QString key);
    // The command runner used when none is given.
    std::unique_ptr<CommandRunner> m_ownRunner;
    CommandRunner *m_runner;
};

// What clearLeftoverProxy found.
enum class LeftoverProxy {
    none,      // no marker: the last run cleared what it set
    cleared,   // the marked setting was still in force and is cleared now
    leftAlone, // the system proxy changed since; the marker is dropped
    unknown,   // the setting can't be read now; the marker stays for next time
};

class ProxyPlugin : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kHost = "127.0.0.1";

    explicit ProxyPlugin(QObject *parent = nullptr); // the platform's implementation
    explicit ProxyPlugin(std::unique_ptr<ProxyPlatform> platform, QObject *parent = nullptr);
    ~ProxyPlugin() override;

    [[nodiscard]] QCoro::Task<std::optional<bool>> startProxy(int port, QStringList bypassDomain);
    [[nodiscard]] QCoro::Task<std::optional<bool>> stopProxy();

    // Where the note of a set proxy lives; empty (the default): no note.
    void setMarkerPath(const QString &path) { m_markerPath = path; }
    const QString &markerPath() const { return m_markerPath; }
    // Clears a system proxy that an earlier run set and never cleared (it
    // crashed or was killed), when the setting is still the one it noted.
    [[nodiscard]] QCoro::Task<LeftoverProxy> clearLeftoverProxy();

    ProxyPlatform &platform() { return *m_platform; }
    void setPlatform(std::unique_ptr<ProxyPlatform> platform);

    static std::unique_ptr<ProxyPlatform> defaultPlatform();

signals:
    void turnEnded();

private:
    class Turn;
    [[nodiscard]] QCoro::Task<std::optional<bool>> stopProxyInTurn();

    std::unique_ptr<ProxyPlatform> m_platform;
    QString m_markerPath;
    quint64 m_nextTurn = 0;
    quint64 m_turn = 0;
};

// The one instance, made by the composition root (see common/process_wide.h).
ProxyPlugin &proxy();

} // namespace tw
