/*
 * Sets the system proxy to the app's own and later puts back what was there. ProxyPlugin decides
 * when to save, set and restore, while a ProxyPlatform does the system's part:
 * BackendProxyPlatform through a backend object, GsettingsProxyPlatform by running the gsettings
 * command. Starting saves the user's values, writes the marker file and only then sets the proxy;
 * stopping, or clearing up after an earlier run, goes through undoInTurn, which restores only if
 * the app's setting is still in force. The Turn class queues these operations, since they share
 * m_own, the marker and the system setting. Platform failures travel as exceptions, except in
 * current and save, which log them and return none.
 */
#include "system/proxy_plugin.h"

#include "base/process_wide.h"

#include "common/error_text.h"
#include "log/common_print.h"
#include "platform/system_proxy.h"
#include "system/proxy_marker.h"
#include "system/windows.h"

#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>

#include <exception>
#include <iterator>
#include <vector>

namespace tw {

BackendProxyPlatform::BackendProxyPlatform(std::unique_ptr<platform::SystemProxyBackend> backend,
                                           QString name)
    : m_backend(std::move(backend))
    , m_name(std::move(name)) {}

BackendProxyPlatform::~BackendProxyPlatform() = default;

// Nothing is awaited in this class, so the backend's calls run to their end in the caller's
// thread. An error result becomes a SystemError.
QCoro::Task<std::optional<bool>> BackendProxyPlatform::startProxy(int port,
                                                                  QStringList bypassDomain) {
    // Must come before the cast below: 65535 is the largest value that fits, and 65536 would turn
    // into port 0.
    if (port <= 0 || port > 65535)
        throw SystemError(QStringLiteral("StartProxy: invalid port %1").arg(port));
    platform::SystemProxySetting setting;
    setting.enabled = true;
    setting.host = ProxyPlugin::kHost;
    setting.port = static_cast<std::uint16_t>(port);
    for (const QString &entry : bypassDomain)
        setting.bypass.push_back(entry.toStdString());
    const platform::Result<> applied = m_backend->apply(setting);
    if (!applied)
        throw SystemError(QStringLiteral("StartProxy: ") + QString::fromStdString(applied.error()));
    co_return true;
}

QCoro::Task<std::optional<bool>> BackendProxyPlatform::stopProxy() {
    const platform::Result<> cleared = m_backend->apply(platform::SystemProxySetting{});
    if (!cleared)
        throw SystemError(QStringLiteral("StopProxy: ") + QString::fromStdString(cleared.error()));
    co_return true;
}

QCoro::Task<std::optional<ProxyInForce>> BackendProxyPlatform::current() {
    const platform::Result<platform::SystemProxySetting> setting = m_backend->current();
    // None means "could not be read", which differs from a proxy that is switched off; undoInTurn
    // relies on the difference.
    if (!setting) {
        commonPrint().log(QStringLiteral("system proxy not read: ") +
                          QString::fromStdString(setting.error()));
        co_return std::nullopt;
    }
    co_return ProxyInForce{setting->enabled, QString::fromStdString(setting->host), setting->port};
}

QCoro::Task<std::optional<SavedProxy>> BackendProxyPlatform::save() {
    const platform::Result<platform::SavedSystemProxy> saved = m_backend->save();
    if (!saved) {
        commonPrint().log(QStringLiteral("system proxy not saved: ") +
                          QString::fromStdString(saved.error()));
        co_return std::nullopt;
    }
    SavedProxy values;
    for (const auto &[name, value] : *saved)
        values.insert(QString::fromStdString(name), QString::fromStdString(value));
    co_return values;
}

// Has to throw on failure: that is what keeps undoInTurn from removing the marker, so the values
// can be restored at another time.
QCoro::Task<void> BackendProxyPlatform::restore(SavedProxy saved) {
    platform::SavedSystemProxy values;
    for (auto it = saved.cbegin(); it != saved.cend(); ++it)
        values[it.key().toStdString()] = it.value().toStdString();
    const platform::Result<> restored = m_backend->restore(values);
    if (!restored)
        throw SystemError(QStringLiteral("RestoreProxy: ") +
                          QString::fromStdString(restored.error()));
    co_return;
}

// A runner passed in stays the caller's and must outlive this object; with null, one is made and
// owned here.
GsettingsProxyPlatform::GsettingsProxyPlatform(CommandRunner *runner)
    : m_runner(runner) {
    if (!m_runner) {
        m_ownRunner = std::make_unique<ProcessCommandRunner>();
        m_runner = m_ownRunner.get();
    }
}

GsettingsProxyPlatform::~GsettingsProxyPlatform() = default;

// Both are needed: the command itself, and a session bus address in the environment. An unset
// variable counts as empty.
bool GsettingsProxyPlatform::available() {
    return !QStandardPaths::findExecutable(QStringLiteral("gsettings")).isEmpty() &&
           !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
}

// Builds the list in GVariant text form, which gsettings parses. The items a and b'c give ['a',
// 'b\'c'], and no items give [].
QString GsettingsProxyPlatform::variantStringArray(const QStringList &items) {
    QStringList quoted;
    for (QString item : items) {
        // Backslashes are doubled first. The other way round, the backslash put before a quote
        // would itself be doubled and the quote would end the item early.
        item.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('\''), QStringLiteral("\\'"));
        quoted << QLatin1Char('\'') + item + QLatin1Char('\'');
    }
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

namespace {

// Each gsettings run is a process of its own; on a busy desktop a dozen in a
// row outlast the exit's budget for putting the proxy back, and an exit cut
// short would leave the customer's setting half restored. Independent keys
// are therefore written (or read) side by side: this awaits every task,
// started by the caller in the order the keys are listed, and throws the
// first failure once all have ended.
template <class T>
[[nodiscard]] QCoro::Task<std::vector<T>> allOf(std::vector<QCoro::Task<T>> tasks) {
    std::vector<T> results;
    results.reserve(tasks.size());
    std::exception_ptr failure;
    for (QCoro::Task<T> &task : tasks) {
        try {
            // The tasks are already running, so awaiting them one after another costs no more than
            // the slowest, and the results keep the order of the list whichever ends first.
            results.push_back(co_await task);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
            // Holds the failed task's place. The results are dropped when the failure is thrown
            // below.
            results.emplace_back();
        }
    }
    // Thrown only now, so that no command is still at work on the settings when the caller learns
    // of the failure.
    if (failure)
        std::rethrow_exception(failure);
    co_return results;
}

// The same as allOf for tasks without a result, since a vector of void can't exist.
[[nodiscard]] QCoro::Task<void> allDone(std::vector<QCoro::Task<void>> tasks) {
    std::exception_ptr failure;
    for (QCoro::Task<void> &task : tasks) {
        try {
            co_await task;
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

// The value must already be GVariant text, so a string carries its own single quotes, as in
// 'manual'. A non-zero exit code becomes a SystemError.
QCoro::Task<void> GsettingsProxyPlatform::set(QString schema, QString key, QString value) {
    const QStringList args{QStringLiteral("set"), schema, key, value};
    auto running = m_runner->run(QStringLiteral("gsettings"), args);
    const CommandOutput out = co_await running;
    if (out.exitCode != 0)
        throw SystemError(
            QStringLiteral("gsettings set %1 %2 failed (%3)").arg(schema, key).arg(out.exitCode));
}

// Returns the value as gsettings prints it, quotes included and only the surrounding white space
// removed. That form can be passed to set again, which is why save reads this way.
QCoro::Task<QString> GsettingsProxyPlatform::getRaw(QString schema, QString key) {
    const QStringList args{QStringLiteral("get"), schema, key};
    auto running = m_runner->run(QStringLiteral("gsettings"), args);
    const CommandOutput out = co_await running;
    if (out.exitCode != 0)
        throw SystemError(
            QStringLiteral("gsettings get %1 %2 failed (%3)").arg(schema, key).arg(out.exitCode));
    co_return out.standardOutput.trimmed();
}

// For comparing, not for writing back: 'manual' becomes manual, while a number such as 7890 has no
// quotes and stays as it is.
QCoro::Task<QString> GsettingsProxyPlatform::get(QString schema, QString key) {
    QCoro::Task<QString> reading = getRaw(std::move(schema), std::move(key));
    QString value = co_await reading;
    if (value.size() >= 2 && value.startsWith(QLatin1Char('\'')) &&
        value.endsWith(QLatin1Char('\'')))
        value = value.mid(1, value.size() - 2);
    co_return value;
}

// Reads only the HTTP host and port: startProxy writes the same pair for all three kinds, so one
// is enough to recognise the app's setting.
QCoro::Task<std::optional<ProxyInForce>> GsettingsProxyPlatform::current() {
    try {
        std::vector<QCoro::Task<QString>> reads;
        reads.push_back(get(QStringLiteral("org.gnome.system.proxy"), QStringLiteral("mode")));
        reads.push_back(get(QStringLiteral("org.gnome.system.proxy.http"), QStringLiteral("host")));
        reads.push_back(get(QStringLiteral("org.gnome.system.proxy.http"), QStringLiteral("port")));
        QCoro::Task<std::vector<QString>> reading = allOf(std::move(reads));
        const std::vector<QString> values = co_await reading;
        ProxyInForce inForce;
        // The indexes follow the order of the push_back calls above: mode, host, port. A mode
        // other than "manual" counts as not enabled.
        inForce.enabled = values[0] == QLatin1String("manual");
        inForce.host = values[1];
        inForce.port = values[2].toInt();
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
        throw SystemError(QStringLiteral("StartProxy: invalid port %1").arg(port));
    // The quotes are part of the value, since gsettings reads it as GVariant text. The port below
    // is a number and has none.
    const QString host = QStringLiteral("'%1'").arg(QLatin1String(ProxyPlugin::kHost));
    const QStringList kinds{QStringLiteral("http"), QStringLiteral("https"),
                            QStringLiteral("socks")};
    std::vector<QCoro::Task<void>> writes;
    for (const QString &kind : kinds) {
        const QString schema = QStringLiteral("org.gnome.system.proxy.") + kind;
        // A QCoro task starts running when it is called, so each push_back sets a command going;
        // in all, seven run side by side, two for each of the three kinds and one for the ignored
        // hosts.
        writes.push_back(set(schema, QStringLiteral("host"), host));
        writes.push_back(set(schema, QStringLiteral("port"), QString::number(port)));
    }
    writes.push_back(set(QStringLiteral("org.gnome.system.proxy"), QStringLiteral("ignore-hosts"),
                         variantStringArray(bypassDomain)));
    QCoro::Task<void> writing = allDone(std::move(writes));
    // If one of the writes fails, this throws and the mode is not touched, so a half-written proxy
    // is not switched on.
    co_await writing;
    // The mode last, once the rest is in place: it switches them on.
    auto settingMode = set(QStringLiteral("org.gnome.system.proxy"), QStringLiteral("mode"),
                           QStringLiteral("'manual'"));
    co_await settingMode;
    co_return true;
}

namespace {

// Names one setting. savedName joins the two parts with a space, as in
// "org.gnome.system.proxy.http host". These names end up in the marker file, and restore looks
// values up by them, so a changed form would no longer match a note already on disk.
struct GsettingsKey {
    const char *schema;
    const char *key;
    QString savedName() const {
        return QLatin1String(schema) + QLatin1Char(' ') + QLatin1String(key);
    }
};

// Everything startProxy writes; the mode last, since it switches the rest on.
constexpr GsettingsKey kSavedKeys[] = {
    {"org.gnome.system.proxy", "ignore-hosts"}, {"org.gnome.system.proxy.http", "host"},
    {"org.gnome.system.proxy.http", "port"},    {"org.gnome.system.proxy.https", "host"},
    {"org.gnome.system.proxy.https", "port"},   {"org.gnome.system.proxy.socks", "host"},
    {"org.gnome.system.proxy.socks", "port"},   {"org.gnome.system.proxy", "mode"},
};

} // namespace

// All or nothing: if a single key can't be read the result is none, because a partial set would
// restore only part of the user's setting.
QCoro::Task<std::optional<SavedProxy>> GsettingsProxyPlatform::save() {
    try {
        std::vector<QCoro::Task<QString>> reads;
        for (const GsettingsKey &key : kSavedKeys)
            reads.push_back(getRaw(QLatin1String(key.schema), QLatin1String(key.key)));
        QCoro::Task<std::vector<QString>> reading = allOf(std::move(reads));
        const std::vector<QString> values = co_await reading;
        SavedProxy saved;
        // allOf returns the values in the order of kSavedKeys, so one index serves both.
        for (std::size_t i = 0; i < std::size(kSavedKeys); ++i)
            saved.insert(kSavedKeys[i].savedName(), values[i]);
        co_return saved;
    } catch (const std::exception &e) {
        commonPrint().log(QStringLiteral("system proxy unreadable: ") +
                          QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
}

QCoro::Task<void> GsettingsProxyPlatform::restore(SavedProxy saved) {
    // Only the keys startProxy writes: the note on disk names no others. The
    // mode last, once the rest is back; a failed write leaves it (and the
    // note) as they are, to be tried again at the next start.
    std::vector<QCoro::Task<void>> writes;
    QString mode = QStringLiteral("'none'"); // never leave the app's setting switched on
    for (const GsettingsKey &key : kSavedKeys) {
        // A name missing from the note gives an empty text and is not written. An empty host that
        // the user really had was saved as two quotes, so it is not empty here and is put back.
        const QString value = saved.value(key.savedName());
        if (QLatin1String(key.key) == QLatin1String("mode")) {
            if (!value.isEmpty())
                mode = value;
        } else if (!value.isEmpty()) {
            writes.push_back(set(QLatin1String(key.schema), QLatin1String(key.key), value));
        }
    }
    QCoro::Task<void> writing = allDone(std::move(writes));
    // A failure here throws before the mode is written, and the exception makes undoInTurn keep
    // the marker.
    co_await writing;
    QCoro::Task<void> settingMode =
        set(QStringLiteral("org.gnome.system.proxy"), QStringLiteral("mode"), mode);
    co_await settingMode;
}

// Changes only the mode; the hosts and ports stay stored but are not in use. The user's own values
// come back through restore, not here.
QCoro::Task<std::optional<bool>> GsettingsProxyPlatform::stopProxy() {
    auto settingMode = set(QStringLiteral("org.gnome.system.proxy"), QStringLiteral("mode"),
                           QStringLiteral("'none'"));
    co_await settingMode;
    co_return true;
}

ProxyPlugin::ProxyPlugin(QObject *parent)
    : ProxyPlugin(defaultPlatform(), parent) {}

ProxyPlugin::ProxyPlugin(std::unique_ptr<ProxyPlatform> platform, QObject *parent)
    : QObject(parent)
    , m_platform(std::move(platform)) {}

ProxyPlugin::~ProxyPlugin() = default;

// Null is ignored and the present platform stays. The old platform is destroyed on replacement, so
// no call may still be running in it.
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
    // The marker is copied into the worker's function, which therefore refers to nothing that
    // belongs to the plugin or this coroutine.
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
    // Takes the next number at construction, so the order of the calls is the order of the turns.
    // With both counters at 5, the first call gets 5 and runs at once; the second gets 6 and waits
    // until the first one's destructor moves m_turn to 6.
    explicit Turn(ProxyPlugin &plugin)
        : m_plugin(plugin)
        , m_number(plugin.m_nextTurn++) {}
    // Runs on a normal return and on an exception alike; a number that was never handed on would
    // block all later calls. The counter moves before the signal, so that a woken call finds the
    // new value.
    ~Turn() {
        ++m_plugin.m_turn;
        emit m_plugin.turnEnded();
    }
    [[nodiscard]] QCoro::Task<void> wait() {
        // The signal wakes every waiting call, not just the next one, so each checks its number
        // again and may go back to waiting.
        while (m_plugin.m_turn != m_number) {
            auto turnEndedSignal = qCoro(&m_plugin, &ProxyPlugin::turnEnded);
            co_await turnEndedSignal;
        }
    }

private:
    ProxyPlugin &m_plugin;
    quint64 m_number;
};

// Finds the app's setting in memory, or else in the marker an earlier run left. Without a marker
// path only m_own counts. What is read from the file is returned but not put into m_own.
QCoro::Task<std::optional<ProxyMarkerSetting>> ProxyPlugin::ownSetting() {
    if (m_own || m_markerPath.isEmpty())
        co_return m_own;
    const ProxyMarker marker(m_markerPath);
    // Usually there is none, and a worker thread only to learn that cost the
    // start-up a few milliseconds.
    if (!marker.exists())
        co_return std::nullopt;
    QFuture<std::optional<ProxyMarkerSetting>> reading =
        QtConcurrent::run([marker] { return marker.read(); });
    co_return co_await reading;
}

// Called once the app's setting is no longer in force. The memory is cleared first, and a marker
// that can't be removed is only logged.
QCoro::Task<void> ProxyPlugin::forget() {
    m_own.reset();
    if (!m_markerPath.isEmpty()) {
        QCoro::Task<void> removing = removeMarker(ProxyMarker(m_markerPath));
        co_await removing;
    }
}

QCoro::Task<std::optional<bool>> ProxyPlugin::startProxy(int port, QStringList bypassDomain) {
    // Declared before anything else, so it is destroyed last and the next call starts only after
    // this one's other locals are gone.
    Turn turn(*this);
    auto waiting = turn.wait();
    co_await waiting;
    try {
        ProxyMarkerSetting own{QString::fromLatin1(kHost), port, bypassDomain, std::nullopt};
        QCoro::Task<std::optional<ProxyMarkerSetting>> noting = ownSetting();
        const std::optional<ProxyMarkerSetting> earlier = co_await noting;
        if (earlier) {
            // The app's setting changes: what the user had stays the same.
            own.previous = earlier->previous;
        } else {
            // Read only when no note of the app's own setting exists. Otherwise the values in
            // force could be the app's own, and would later be restored as if they were the
            // user's.
            QCoro::Task<std::optional<SavedProxy>> saving = m_platform->save();
            own.previous = co_await saving;
            if (!own.previous)
                commonPrint().log(QStringLiteral(
                    "the system proxy could not be read before setting the app's own: it "
                    "is switched off afterwards"));
        }
        // Written before the proxy is set. A crash in between leaves a note for a proxy that isn't
        // in force, which undoInTurn recognises and leaves alone; in the other order, a crash
        // would leave the app's proxy on with nothing to tell of it.
        if (!m_markerPath.isEmpty()) {
            const ProxyMarker marker(m_markerPath);
            QFuture<QString> writing =
                QtConcurrent::run([marker, own] { return marker.write(own); });
            const QString error = co_await writing;
            // The proxy is still set: the marker only guards against a crash.
            if (!error.isEmpty())
                commonPrint().log(QStringLiteral("system proxy marker not written: ") + error);
        }
        // Set before the platform is called, so that after a start that failed halfway stopProxy
        // still knows what to undo.
        m_own = own;
        auto startingProxy = m_platform->startProxy(port, bypassDomain);
        co_return co_await startingProxy;
    } catch (const std::exception &e) {
        commonPrint().log(QStringLiteral("startProxy error: ") + QString::fromUtf8(e.what()));
        // Logged and passed on: the caller has to learn that the proxy was not set.
        throw;
    }
}

QCoro::Task<std::optional<bool>> ProxyPlugin::stopProxy() {
    Turn turn(*this);
    auto waiting = turn.wait();
    co_await waiting;
    try {
        QCoro::Task<std::optional<ProxyMarkerSetting>> noting = ownSetting();
        const std::optional<ProxyMarkerSetting> own = co_await noting;
        if (!own)
            co_return true; // nothing of the app's is set: the user's setting stays
        QCoro::Task<LeftoverProxy> undoing = undoInTurn(*own);
        // Only "unknown" is an error. If someone else changed the proxy, the app's setting is gone
        // already and the stop has succeeded. In the unknown case m_own and the marker remain, so
        // a further stop can try again.
        if (co_await undoing == LeftoverProxy::unknown)
            throw SystemError(QStringLiteral(
                "StopProxy: the system proxy can't be read; it is put back at the next start"));
        co_return true;
    } catch (const std::exception &e) {
        commonPrint().log(QStringLiteral("stopProxy error: ") + QString::fromUtf8(e.what()));
        throw;
    }
}

// The caller must hold its Turn. Taking another one here would wait for ever, since the caller's
// turn ends only after this returns. Failures of restore or stopProxy pass through to the caller.
QCoro::Task<LeftoverProxy> ProxyPlugin::undoInTurn(ProxyMarkerSetting own) {
    std::optional<ProxyInForce> now;
    try {
        QCoro::Task<std::optional<ProxyInForce>> reading = m_platform->current();
        // An exception leaves "now" empty, so it ends as "unknown" just like a platform that
        // returned none.
        now = co_await reading;
    } catch (...) {
        commonPrint().log(QStringLiteral("system proxy unreadable: ") +
                          describeError(std::current_exception()));
    }
    if (!now)
        co_return LeftoverProxy::unknown;
    // Host, port and the enabled state must all match. If the app set port 7890 and the system now
    // says 8080, somebody changed it. The bypass list is not compared.
    if (now->enabled && now->host == own.host && now->port == own.port) {
        // Without saved values there is nothing to go back to, and switching the proxy off at
        // least ends the app's own setting.
        if (own.previous) {
            QCoro::Task<void> restoring = m_platform->restore(*own.previous);
            co_await restoring;
        } else {
            QCoro::Task<std::optional<bool>> stopping = m_platform->stopProxy();
            co_await stopping;
        }
        // Reached only if putting back did not throw; removing the note earlier would lose the
        // user's values on a failure.
        QCoro::Task<void> forgetting = forget();
        co_await forgetting;
        co_return LeftoverProxy::cleared;
    }
    const QString where = own.host + QLatin1Char(':') + QString::number(own.port);
    commonPrint().log(QStringLiteral("the system proxy changed since the app set it (") + where +
                      QStringLiteral("); left alone"));
    // The note goes in this case too. If it stayed, a later proxy with the same host and port
    // would be taken for the app's, and outdated values would be restored over it.
    QCoro::Task<void> forgetting = forget();
    co_await forgetting;
    co_return LeftoverProxy::leftAlone;
}

// The same undoing as stopProxy, with two differences: without a marker path it does nothing, and
// failures are logged and returned as "unknown" instead of thrown.
QCoro::Task<LeftoverProxy> ProxyPlugin::clearLeftoverProxy() {
    Turn turn(*this);
    auto waiting = turn.wait();
    co_await waiting;
    if (m_markerPath.isEmpty())
        co_return LeftoverProxy::none;
    QCoro::Task<std::optional<ProxyMarkerSetting>> noting = ownSetting();
    const std::optional<ProxyMarkerSetting> noted = co_await noting;
    if (!noted)
        co_return LeftoverProxy::none;
    const QString where = noted->host + QLatin1Char(':') + QString::number(noted->port);
    LeftoverProxy outcome = LeftoverProxy::unknown;
    try {
        QCoro::Task<LeftoverProxy> undoing = undoInTurn(*noted);
        outcome = co_await undoing;
    } catch (...) {
        commonPrint().log(QStringLiteral("the system proxy an earlier run set (") + where +
                          QStringLiteral(") could not be put back: ") +
                          describeError(std::current_exception()));
        // The note stays for the next start.
        co_return LeftoverProxy::unknown;
    }
    // The "left alone" outcome has no message here, because undoInTurn has already logged it.
    if (outcome == LeftoverProxy::unknown)
        commonPrint().log(QStringLiteral("a system proxy an earlier run set (") + where +
                          QStringLiteral(") can't be checked; checked again next start"));
    else if (outcome == LeftoverProxy::cleared)
        commonPrint().log(QStringLiteral("put back the system proxy from before an earlier run "
                                         "set its own (") +
                          where + QLatin1Char(')'));
    co_return outcome;
}

ProxyPlugin &proxy() {
    return ProcessWide<ProxyPlugin>::get();
}

} // namespace tw
