/*
 * Carries calls both ways between the engine-hosting instance and the native side of a method
 * channel. Outgoing requests run as coroutines and give an optional that stays empty when the
 * reply has another type. Incoming calls reach handleMethodCall through the handler that the
 * constructor installs, and are answered from the core, the foreground-text provider or the
 * listeners. The channel and the core are held by reference, so both must outlive the object.
 */
#include "inproc/vpn.h"

#include "clash/clash_core.h"
#include "log/common_print.h"
#include "models/core.h"
#include "models/core_mobile.h"

namespace tw {

namespace {

void logUnexpected(const QString &method, const Json &value) {
    commonPrint().log(
        QStringLiteral("vpn: unexpected value for \"%1\": %2").arg(method, dumpJson(value)));
}

} // namespace

void FunctionVpnListener::onStarted(std::int64_t fd) {
    if (m_onStarted)
        m_onStarted(fd);
}

void FunctionVpnListener::onDnsChanged(const QString &dns) {
    if (m_onDnsChanged)
        m_onDnsChanged(dns);
}

Vpn::Vpn(MethodChannel &channel, ClashCore &core)
    : m_channel(channel)
    , m_core(core) {
    m_channel.setMethodCallHandler([this](const QString &method, const Json &arguments) {
        return handleMethodCall(method, arguments);
    });
}

Vpn::~Vpn() {
    // The installed handler captures this; an empty one takes its place so that a later call on
    // the channel cannot reach a destroyed object.
    m_channel.setMethodCallHandler({});
}

void Vpn::addListener(std::shared_ptr<VpnListener> listener) {
    if (listener)
        m_listeners.append(std::move(listener));
}

void Vpn::setForegroundParamsProvider(std::function<QString()> provider) {
    m_foregroundParams = std::move(provider);
}

Json Vpn::handleMethodCall(const QString &method, const Json &arguments) {
    if (method == QLatin1String("gc")) {
        m_core.requestGc();
        return nullptr;
    }
    if (method == QLatin1String("getStartForegroundParams")) {
        // With no provider set the reply is an empty text, not null, the same as when the provider
        // throws.
        if (!m_foregroundParams)
            return "";
        try {
            return toStd(m_foregroundParams());
        } catch (const std::exception &e) {
            commonPrint().log(QStringLiteral("vpn: no foreground parameters: ") +
                              QString::fromUtf8(e.what()));
            return "";
        }
    }
    // A copy: a listener may add listeners while it is called.
    const auto listeners = m_listeners;
    if (method == QLatin1String("started")) {
        if (!arguments.is_number()) {
            logUnexpected(method, arguments);
            return nullptr;
        }
        // A JSON number may arrive as a float: 42.0 is cast to 42, and a fraction would be
        // dropped.
        const auto fd = arguments.is_number_float()
                            ? static_cast<std::int64_t>(arguments.get<double>())
                            : arguments.get<std::int64_t>();
        for (const auto &listener : listeners)
            listener->onStarted(fd);
        return nullptr;
    }
    if (method == QLatin1String("dnsChanged")) {
        if (!arguments.is_string()) {
            logUnexpected(method, arguments);
            return nullptr;
        }
        const QString dns = jsonString(arguments);
        for (const auto &listener : listeners)
            listener->onDnsChanged(dns);
        return nullptr;
    }
    return nullptr;
}

// The parameters are taken by value so that they live in the coroutine's frame: method is still
// needed for the log after the suspension, when a caller's temporaries may be gone.
QCoro::Task<std::optional<bool>> Vpn::invokeForBool(QString method, Json arguments) {
    QCoro::Task<Json> call = m_channel.invokeMethod(method, arguments);
    const Json result = co_await call;
    if (result.is_boolean())
        co_return result.get<bool>();
    // A null reply counts as no answer and passes silently; another wrong type is logged first.
    if (!result.is_null())
        logUnexpected(method, result);
    co_return std::nullopt;
}

QCoro::Task<std::optional<bool>> Vpn::start(const AndroidVpnOptions &options) {
    // The options travel as JSON text inside "data", not as a nested object. They are serialised
    // before the coroutine is entered, so the reference is not held across a suspension.
    return invokeForBool(QStringLiteral("start"), Json{{"data", toStd(jsonText(options))}});
}

QCoro::Task<std::optional<bool>> Vpn::stop() {
    return invokeForBool(QStringLiteral("stop"), nullptr);
}

QCoro::Task<std::optional<bool>> Vpn::setProtect(std::int64_t fd) {
    return invokeForBool(QStringLiteral("setProtect"), Json{{"fd", fd}});
}

QCoro::Task<std::optional<QString>> Vpn::resolverProcess(const ProcessData &data) {
    const QString method = QStringLiteral("resolverProcess");
    // The data is read before the first co_await, so the caller's object is not needed once the
    // call is waiting.
    const Json arguments{{"data", toStd(jsonText(data))}};
    QCoro::Task<Json> call = m_channel.invokeMethod(method, arguments);
    const Json result = co_await call;
    if (result.is_string())
        co_return jsonString(result);
    if (!result.is_null())
        logUnexpected(method, result);
    co_return std::nullopt;
}

} // namespace tw
