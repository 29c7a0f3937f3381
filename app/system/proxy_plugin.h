#pragma once

// The system-proxy plug-in: points the current user's system proxy at the
// engine's mixed port on 127.0.0.1 with a bypass list, and puts the user's
// own setting back afterwards. ProxyPlugin forwards to the current platform
// implementation:
//   - Windows: the Internet Settings (registry and WinINet notification);
//   - Linux: the desktop's proxy settings through gsettings when present,
//     else a recording implementation that only remembers the setting.
// Failures of the platform side reach the caller as SystemError.
// Calls run one after another in the order made (they are not awaited by
// their callers, and an earlier call finishing last would leave its setting).
//
// Only the app's own setting is ever undone: the first start saves what the
// user had, stopProxy puts exactly that back, and only while the app's
// setting is still the one in force; with nothing of the app's set it
// touches nothing. With a marker path the saved setting is also noted on
// disk before the proxy is set (system/proxy_marker.h), so
// clearLeftoverProxy can put it back at the next start after a crash.

#include "system/proxy_marker.h"
#include "system/system_error.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace tw {

class CommandRunner;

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
    // Switches the proxy off (what an unknown earlier setting is put back as).
    [[nodiscard]] virtual QCoro::Task<std::optional<bool>> stopProxy() = 0;
    // None when the setting can't be read.
    [[nodiscard]] virtual QCoro::Task<std::optional<ProxyInForce>> current() = 0;
    // Every value startProxy overwrites (none when they can't be read), and
    // putting them back; restore throws SystemError.
    [[nodiscard]] virtual QCoro::Task<std::optional<SavedProxy>> save() = 0;
    [[nodiscard]] virtual QCoro::Task<void> restore(SavedProxy saved) = 0;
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
    [[nodiscard]] QCoro::Task<std::optional<SavedProxy>> save() override;
    [[nodiscard]] QCoro::Task<void> restore(SavedProxy saved) override;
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
    // The mode, the bypass list and the http, https and socks hosts and
    // ports, in GVariant text ("schema key" -> value).
    [[nodiscard]] QCoro::Task<std::optional<SavedProxy>> save() override;
    [[nodiscard]] QCoro::Task<void> restore(SavedProxy saved) override;
    QString name() const override { return QStringLiteral("gsettings"); }

    // Whether this machine has gsettings with the proxy schema.
    static bool available();
    // A GVariant text array: ['a', 'b'].
    static QString variantStringArray(const QStringList &items);

private:
    [[nodiscard]] QCoro::Task<void> set(QString schema, QString key, QString value);
    [[nodiscard]] QCoro::Task<QString> get(QString schema, QString key);
    [[nodiscard]] QCoro::Task<QString> getRaw(QString schema, QString key);
    // The command runner used when none is given.
    std::unique_ptr<CommandRunner> m_ownRunner;
    CommandRunner *m_runner;
};

// What clearLeftoverProxy found.
enum class LeftoverProxy {
    none,      // no marker: the last run put back what it set
    cleared,   // the marked setting was still in force; the user's is back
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
    // Puts back what the user had before the app's setting, when the app's
    // is still in force; true also when there was nothing of the app's to
    // undo. Throws when the setting can't be read (the note then stays).
    [[nodiscard]] QCoro::Task<std::optional<bool>> stopProxy();

    // Where the note of a set proxy lives; empty (the default): no note.
    void setMarkerPath(const QString &path) { m_markerPath = path; }
    const QString &markerPath() const { return m_markerPath; }
    // Puts back the user's setting under a system proxy that an earlier run
    // set and never undid (it crashed or was killed), when the setting is
    // still the one it noted.
    [[nodiscard]] QCoro::Task<LeftoverProxy> clearLeftoverProxy();

    ProxyPlatform &platform() { return *m_platform; }
    void setPlatform(std::unique_ptr<ProxyPlatform> platform);

    static std::unique_ptr<ProxyPlatform> defaultPlatform();

signals:
    void turnEnded();

private:
    class Turn;
    // The app's setting as noted: in memory, else on disk.
    [[nodiscard]] QCoro::Task<std::optional<ProxyMarkerSetting>> ownSetting();
    // Undoes `own` when it is still in force; drops the note unless the
    // setting can't be read.
    [[nodiscard]] QCoro::Task<LeftoverProxy> undoInTurn(ProxyMarkerSetting own);
    [[nodiscard]] QCoro::Task<void> forget();

    std::unique_ptr<ProxyPlatform> m_platform;
    QString m_markerPath;
    std::optional<ProxyMarkerSetting> m_own;
    quint64 m_nextTurn = 0;
    quint64 m_turn = 0;
};

// The one instance, made by the composition root (see base/process_wide.h).
ProxyPlugin &proxy();

} // namespace tw
