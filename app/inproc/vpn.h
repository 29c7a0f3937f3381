#pragma once

// The VPN plug-in of the engine-hosting instance, reached over the method
// channel "vpn". Outgoing: start, stop, protecting a socket and asking which
// process owns a connection. Incoming: "gc" (the engine asks for a collection),
// "getStartForegroundParams" (the foreground notification's text),
// "started" and "dnsChanged" (handed to every listener, in the order they were
// added); any other method is answered with none.

#include "inproc/method_channel.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tw {

class ClashCore;
struct AndroidVpnOptions;
struct ProcessData;

class VpnListener {
public:
    virtual ~VpnListener() = default;
    virtual void onStarted(std::int64_t fd) = 0;
    virtual void onDnsChanged(const QString &dns) = 0;
};

// A listener made of two functions; an empty one is not called.
class FunctionVpnListener : public VpnListener {
public:
    FunctionVpnListener(std::function<void(std::int64_t)> onStarted,
                        std::function<void(const QString &)> onDnsChanged)
        : m_onStarted(std::move(onStarted))
        , m_onDnsChanged(std::move(onDnsChanged)) {}

    void onStarted(std::int64_t fd) override;
    void onDnsChanged(const QString &dns) override;

private:
    std::function<void(std::int64_t)> m_onStarted;
    std::function<void(const QString &)> m_onDnsChanged;
};

class Vpn {
public:
    static constexpr const char *kChannelName = "vpn";

    // "gc" runs `core`'s collection request. Installs its handler on `channel`.
    Vpn(MethodChannel &channel, ClashCore &core);
    ~Vpn();
    Vpn(const Vpn &) = delete;
    Vpn &operator=(const Vpn &) = delete;

    // Each gives none when the native side gives nothing of the expected kind.
    [[nodiscard]] QCoro::Task<std::optional<bool>> start(const AndroidVpnOptions &options);
    [[nodiscard]] QCoro::Task<std::optional<bool>> stop();
    [[nodiscard]] QCoro::Task<std::optional<bool>> setProtect(std::int64_t fd);
    // The package or process that owns the connection.
    [[nodiscard]] QCoro::Task<std::optional<QString>> resolverProcess(const ProcessData &data);

    void addListener(std::shared_ptr<VpnListener> listener);
    // Gives the foreground notification's parameters as a JSON text.
    void setForegroundParamsProvider(std::function<QString()> provider);

    // The native side's calls arrive here (through the channel's handler).
    Json handleMethodCall(const QString &method, const Json &arguments);

private:
    [[nodiscard]] QCoro::Task<std::optional<bool>> invokeForBool(QString method, Json arguments);

    MethodChannel &m_channel;
    ClashCore &m_core;
    QList<std::shared_ptr<VpnListener>> m_listeners;
    std::function<QString()> m_foregroundParams;
};

} // namespace tw
