#pragma once

// The app's interface to the engine: one operation per engine function. It
// turns the engine's reply texts into records (the large ones on a background
// worker) and prepares the engine's home folder before the first request.

#include <QByteArray>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

namespace tw {

class ClashHandlerInterface;
class Traffic;
struct ChangeProxyParams;
struct Connection;
struct CoreState;
struct Delay;
struct ExternalProvider;
struct Group;
struct UpdateConfigParams;
struct UpdateGeoDataParams;

// The request time-outs.
struct ClashCoreTimeouts {
    static constexpr std::chrono::milliseconds standard{30000};
    static constexpr std::chrono::milliseconds updateConfig{120000};
    static constexpr std::chrono::milliseconds getProxies{5000};
    static constexpr std::chrono::milliseconds getDelay{6000};
    static constexpr std::chrono::milliseconds updateGeoData{60000};
};

// The geo-data files the engine needs in its home folder.
QList<QString> geoDataFileNames();

class ConnectionsReader;

class ClashCore {
public:
    explicit ClashCore(ClashHandlerInterface &clashInterface);

    ClashHandlerInterface &clashInterface() const { return m_interface; }

    // True once the loopback listener is bound; fails when it cannot be.
    [[nodiscard]] QCoro::Task<bool> preload();
    // initGeo, then "initClash" with the home folder.
    [[nodiscard]] QCoro::Task<bool> init(const QString &homeDir, const QString &assetsDataDir);
    [[nodiscard]] QCoro::Task<bool> isInit();
    [[nodiscard]] QCoro::Task<bool> setState(const CoreState &state);
    // "" when the engine took the configuration, else its error text (also
    // when it did not answer in time).
    [[nodiscard]] QCoro::Task<QString> updateConfig(const UpdateConfigParams &params);
    // "" when the text is a valid configuration, else the error text (also
    // when the engine did not answer in time).
    [[nodiscard]] QCoro::Task<QString> validateConfig(const QString &text);
    // The same for a text given as UTF-8 (checked beforehand: the engine
    // reads invalid bytes as U+FFFD), its request built off the UI thread.
    [[nodiscard]] QCoro::Task<QString> validateConfigUtf8(QByteArray utf8);
    // GLOBAL and the groups it lists, each with its members' own records.
    [[nodiscard]] QCoro::Task<QList<Group>> getProxiesGroups();
    [[nodiscard]] QCoro::Task<QString> changeProxy(const ChangeProxyParams &params);
    // A delay of -1 when the engine did not answer in time.
    [[nodiscard]] QCoro::Task<Delay> getDelay(const QString &testUrl, const QString &proxyName);
    // Read by `reader` on a worker (none: a reader of this call only); a
    // page that polls keeps one, so what did not change is not read again.
    [[nodiscard]] QCoro::Task<QList<Connection>>
    getConnections(std::shared_ptr<ConnectionsReader> reader = {});
    void closeConnections();
    void closeConnection(const QString &id);
    [[nodiscard]] QCoro::Task<QList<ExternalProvider>> getExternalProviders();
    [[nodiscard]] QCoro::Task<std::optional<ExternalProvider>>
    getExternalProvider(const QString &name);
    // "" on success, else the error text (also when the engine did not answer in time).
    [[nodiscard]] QCoro::Task<QString> updateGeoData(const UpdateGeoDataParams &params);
    [[nodiscard]] QCoro::Task<Traffic> getTraffic();
    [[nodiscard]] QCoro::Task<Traffic> getTotalTraffic();
    void resetTraffic();
    void startLog();
    void stopLog();
    // The engine's answer: listening, refused, or no answer in time (a
    // lost link included).
    enum class ListenerStart { started, refused, noAnswer };
    [[nodiscard]] QCoro::Task<ListenerStart> startListener();
    [[nodiscard]] QCoro::Task<void> stopListener();
    void requestGc();
    [[nodiscard]] QCoro::Task<void> shutdown();

    // Creates the home folder and copies each missing geo-data file into it
    // from the assets folder. Fails (after logging) when the folder cannot be
    // made or a file cannot be copied; files already there are left alone.
    [[nodiscard]] static QCoro::Task<void> initGeo(const QString &assetsDataDir,
                                                   const QString &homeDir);

private:
    ClashHandlerInterface &m_interface;
};

// The groups of a "getProxies" reply: "GLOBAL" and the groups named in its
// "all" list, each member name replaced by the member's own entry (names
// without an entry dropped). Throws on a reply without a usable GLOBAL entry
// or with a group the record reader rejects.
QList<Group> buildProxyGroups(const QString &replyText);

// The one instance, over the one ClashService, made by the composition root.
ClashCore &clashCore();

} // namespace tw
