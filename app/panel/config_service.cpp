/*
 * Obtains the remote configuration and finds a panel host that answers. checkAvailability runs
 * both steps: fetchConfig starts all sources together and stores the first usable record in
 * m_cachedConfig, then findAvailableHost probes the hosts of that record at the same time and
 * hands the quickest to the ApiService as its base address. URL and DNS sources both end in
 * readConfig, which decodes and converts the text. A single source or probe that fails is logged
 * and counts as no result, so the others still get their chance.
 */
#include "panel/config_service.h"

#include "common/error_text.h"

#include "base/process_wide.h"

#include "log/common_print.h"
#include "log/spawn_logged.h"
#include "models/panel_convert.h"
#include "panel/api_service.h"
#include "panel/config_decode.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QTimer>
#include <QUrl>

#include <coroutine>
#include <memory>
#include <vector>

namespace tw {

namespace {

// Text that holds no JSON object gives none silently; an object that can't be converted gives none
// with a log line.
std::optional<RemoteConfig> readConfig(const Json &input) {
    const auto object = decodeConfigData(input);
    if (!object)
        return std::nullopt;
    try {
        return fromJson<RemoteConfig>(*object);
    } catch (const std::exception &e) {
        commonPrint().log(QStringLiteral("远程配置无法读取: ") + QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

bool isLoopbackHost(const QString &host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

// The first of several concurrent probes to give a value; none once all
// have finished without one.
struct FirstWins {
    std::optional<QString> value;
    // Probes that have not reported yet; set to the full number before the first one starts.
    int pending = 0;
    bool done = false;
    std::coroutine_handle<> waiter;

    void finishOne(const std::optional<QString> &result) {
        --pending;
        if (done)
            return;
        // With three probes, a first empty result takes pending from 3 to 2 and leaves the race
        // open. A value closes it at once, and a third empty result closes it at 0 with none.
        if (result || pending == 0) {
            done = true;
            value = result;
            if (waiter) {
                // Resume the awaiting coroutine from the event loop, not from
                // inside the probe that finished.
                auto handle = std::exchange(waiter, {});
                QTimer::singleShot(0, qApp, [handle] { handle.resume(); });
            }
        }
    }

    struct Awaiter {
        std::shared_ptr<FirstWins> state;
        // When the race was decided before the await, no waiter was there to be resumed, so the
        // coroutine must go on without suspending.
        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> handle) { state->waiter = handle; }
        std::optional<QString> await_resume() const { return state->value; }
    };
};

// Both parameters are held by value, so they live in this coroutine's frame for as long as the
// probe runs. Success and failure alike must reach finishOne once: a probe that never reported
// would keep pending above 0 and could leave the waiter suspended for ever.
[[nodiscard]] QCoro::Task<void> probeInto(QCoro::Task<std::optional<QString>> probe,
                                          std::shared_ptr<FirstWins> state) {
    std::optional<QString> result;
    try {
        result = co_await probe;
    } catch (...) {
        commonPrint().log(QStringLiteral("服务器地址探测失败: ") +
                          describeError(std::current_exception()));
        result.reset();
    }
    state->finishOne(result);
}

} // namespace

ConfigService::ConfigService(ApiService *api, QObject *parent)
    : QObject(parent)
    , m_http(new PanelHttpClient(kAnswerLimits, this))
    , m_api(api)
    , m_settings(panelSettings()) {
    setUpClient();
}

ConfigService::ConfigService(PanelTransport &transport, ApiService *api, QObject *parent)
    : QObject(parent)
    , m_http(new PanelHttpClient(transport, kAnswerLimits, this))
    , m_api(api)
    , m_settings(panelSettings()) {
    setUpClient();
}

void ConfigService::setUpClient() {
    m_http->setTimeouts(
        HttpTimeouts{std::chrono::seconds(8), std::chrono::seconds(10), std::chrono::seconds(12)});
    // With retrying off, send passes on the first failure at once; the other sources and hosts are
    // the fallback.
    m_http->setRetry(false);
}

ConfigService &configService() {
    return ProcessWide<ConfigService>::get();
}

ApiService &ConfigService::api() {
    // Resolved at each use, so constructing the service doesn't call apiService().
    return m_api ? *m_api : apiService();
}

QCoro::Task<RemoteConfig> ConfigService::fetchConfig() {
    QStringList addresses;
    QStringList names;
    // The prefix test is case-sensitive: an entry with either scheme is fetched as a URL, any
    // other is looked up as a DNS name.
    for (const QString &entry : m_settings.configSources) {
        if (entry.startsWith(QLatin1String("http://")) ||
            entry.startsWith(QLatin1String("https://")))
            addresses << entry;
        else
            names << entry;
    }
    if (addresses.isEmpty() && names.isEmpty()) {
        commonPrint().log(QStringLiteral("没有可用的配置源"));
        throw ApiError(QStringLiteral("没有可用的配置源"));
    }
    // Every source starts at once; results are taken in list order.
    std::vector<QCoro::Task<std::optional<RemoteConfig>>> fetches;
    // URLs are queued ahead of names, so they are preferred wherever they stand in the settings:
    // for a name followed by a URL, the URL's result is taken first.
    for (const QString &address : addresses)
        fetches.push_back(fetchFromUrl(address));
    for (const QString &name : names)
        fetches.push_back(fetchFromDnsTxtRecord(name));
    // A slow source holds back the finished ones behind it, because order decides here and not
    // speed.
    for (auto &fetch : fetches) {
        std::optional<RemoteConfig> config;
        try {
            config = co_await fetch;
        } catch (...) {
            commonPrint().log(QStringLiteral("配置源读取失败: ") +
                              describeError(std::current_exception()));
            config.reset();
        }
        if (config) {
            // Stored before the signal, so that a slot reading cachedConfig() sees the new record.
            m_cachedConfig = config;
            emit configChanged();
            co_return *config;
        }
    }
    commonPrint().log(QStringLiteral("所有配置源都失败"));
    throw ApiError(QStringLiteral("所有配置源都失败"));
}

QCoro::Task<std::optional<RemoteConfig>> ConfigService::fetchFromUrl(QString address) {
    try {
        HttpRequest request = HttpRequest::get(address);
        request.absolute = true;
        // Makes send return an answer of any status instead of throwing, so the status can be
        // checked and logged here.
        request.acceptAnyStatus = true;
        auto sending = m_http->send(std::move(request));
        const HttpAnswer a = co_await sending;
        if (a.status != 200) {
            commonPrint().log(QStringLiteral("配置源不可用: HTTP %1").arg(a.status));
            co_return std::nullopt;
        }
        co_return readConfig(Json(std::string(a.raw.constData(), size_t(a.raw.size()))));
    } catch (...) {
        commonPrint().log(QStringLiteral("配置源读取失败: ") +
                          describeError(std::current_exception()));
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<RemoteConfig>> ConfigService::fetchFromDnsTxtRecord(QString name) {
    if (name.startsWith(QLatin1String("https://")))
        name = name.mid(8);
    else if (name.startsWith(QLatin1String("http://")))
        name = name.mid(7);
    // Both queries are under way before the first is awaited. The second one's answer counts only
    // when the first gives none.
    auto ali = fetchFromAliDnsTxtRecord(name);
    auto cloudflare = fetchFromGoogleDnsTxtRecord(name);
    for (auto *query : {&ali, &cloudflare}) {
        try {
            if (auto config = co_await *query)
                co_return config;
        } catch (...) {
            commonPrint().log(QStringLiteral("DNS 配置源读取失败: ") +
                              describeError(std::current_exception()));
        }
    }
    co_return std::nullopt;
}

namespace {
HttpRequest dohRequest(const QString &base, const QString &path, const QString &name) {
    HttpRequest request = HttpRequest::get(base + path);
    // The address is used as given, without the panel's base address or its token.
    request.absolute = true;
    request.acceptAnyStatus = true;
    request.addQuery(QStringLiteral("name"), name);
    request.addQuery(QStringLiteral("type"), QStringLiteral("TXT"));
    return request;
}

std::optional<RemoteConfig> dohAnswer(const HttpAnswer &a) {
    // A DNS status of 0 means no error. get() yields null for a missing key, which differs from 0,
    // so an answer without a status is refused too.
    if (a.status != 200 || !a.body.is_object() || a.get("Status") != Json(0)) {
        commonPrint().log(QStringLiteral("DNS 查询没有可用的 TXT 记录: HTTP %1").arg(a.status));
        return std::nullopt;
    }
    return ConfigService::processDnsTxtResponse(a.body);
}
} // namespace

QCoro::Task<std::optional<RemoteConfig>> ConfigService::fetchFromAliDnsTxtRecord(QString name) {
    try {
        auto sending =
            m_http->send(dohRequest(m_settings.aliDohUrl, QStringLiteral("/resolve"), name));
        const HttpAnswer a = co_await sending;
        co_return dohAnswer(a);
    } catch (...) {
        commonPrint().log(QStringLiteral("DNS 查询失败: ") +
                          describeError(std::current_exception()));
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<RemoteConfig>> ConfigService::fetchFromGoogleDnsTxtRecord(QString name) {
    try {
        HttpRequest request =
            dohRequest(m_settings.cloudflareDohUrl, QStringLiteral("/dns-query"), name);
        // Request headers are set after the client's defaults, so this replaces the general JSON
        // Accept value.
        request.headers.append(
            {QByteArrayLiteral("Accept"), QByteArrayLiteral("application/dns-json")});
        auto sending = m_http->send(std::move(request));
        const HttpAnswer a = co_await sending;
        co_return dohAnswer(a);
    } catch (...) {
        commonPrint().log(QStringLiteral("DNS 查询失败: ") +
                          describeError(std::current_exception()));
        co_return std::nullopt;
    }
}

std::optional<RemoteConfig> ConfigService::processDnsTxtResponse(const Json &answer) {
    try {
        const Json &records = jsonAt(answer, "Answer");
        if (!records.is_array() || records.empty())
            return std::nullopt;
        QString joined;
        for (const auto &record : records) {
            // 16 is the DNS type number of TXT; an answer can also carry other records, such as
            // the CNAME that led to it.
            if (jsonAt(record, "type") != Json(16))
                continue;
            const Json &data = jsonAt(record, "data");
            if (!data.is_string())
                continue;
            QString piece = jsonString(data);
            // A long TXT value arrives as several quoted strings: "abc" "def" becomes abcdef.
            // Removing quotes and spaces suits Base64, whereas plain JSON would not survive it.
            piece.remove(u'"');
            piece.remove(u' ');
            joined += piece;
        }
        if (joined.isEmpty())
            return std::nullopt;
        return readConfig(Json(toStd(joined)));
    } catch (...) {
        commonPrint().log(QStringLiteral("DNS 记录无法读取: ") +
                          describeError(std::current_exception()));
        return std::nullopt;
    }
}

// Cuts one trailing slash, adds the default path where there is none, then checks the result. For
// an https host h, h/ becomes h/api/v1, while h/v2/ becomes h/v2. An entry without a scheme parses
// with an empty host and gives none.
std::optional<QString> ConfigService::normaliseHost(const QString &host) {
    if (host.isEmpty())
        return std::nullopt;
    QString text = host.trimmed();
    if (text.endsWith(u'/'))
        text.chop(1);
    bool hasPath = false;
    // The search starts behind the prefix, 7 or 8 characters long, so that the scheme's own
    // slashes don't count as a path.
    if (text.startsWith(QLatin1String("http://")))
        hasPath = text.indexOf(u'/', 7) >= 0;
    else if (text.startsWith(QLatin1String("https://")))
        hasPath = text.indexOf(u'/', 8) >= 0;
    else
        hasPath = text.contains(u'/');
    if (!hasPath)
        text += QStringLiteral("/api/v1");
    // Panel hosts are taken over TLS only; plain http only on this machine.
    const QUrl url(text);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    if (url.scheme() == QLatin1String("https"))
        return text;
    if (url.scheme() == QLatin1String("http") && isLoopbackHost(url.host()))
        return text;
    return std::nullopt;
}

QCoro::Task<std::optional<QString>> ConfigService::checkHost(QString host) {
    const auto base = normaliseHost(host);
    if (!base) {
        // An empty entry is skipped without a log line.
        if (!host.isEmpty())
            commonPrint().log(QStringLiteral("忽略不安全或无效的服务器地址: ") +
                              loggableAddress(host));
        co_return std::nullopt;
    }
    try {
        HttpRequest request = HttpRequest::get(*base + QStringLiteral("/guest/comm/config"));
        request.absolute = true;
        request.acceptAnyStatus = true;
        auto sending = m_http->send(std::move(request));
        const HttpAnswer a = co_await sending;
        // The normalised base is returned, not the entry as listed, because request paths are
        // appended to it directly.
        if (a.status == 200)
            co_return base;
        commonPrint().log(QStringLiteral("服务器地址不可用: ") + loggableAddress(QUrl(*base)) +
                          QStringLiteral(" (HTTP %1)").arg(a.status));
        co_return std::nullopt;
    } catch (...) {
        commonPrint().log(QStringLiteral("服务器地址不可用: ") + loggableAddress(QUrl(*base)) +
                          QStringLiteral(": ") + describeError(std::current_exception()));
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<QString>> ConfigService::findAvailableHost() {
    try {
        // Only an empty cache leads to a fetch; after checkAvailability's own fetch the record is
        // already there.
        if (!m_cachedConfig) {
            try {
                auto fetchingConfig = fetchConfig();
                co_await fetchingConfig;
            } catch (...) {
                commonPrint().log(QStringLiteral("查找服务器地址失败: ") +
                                  describeError(std::current_exception()));
                co_return std::nullopt;
            }
        }
        if (!m_cachedConfig || m_cachedConfig->hosts.isEmpty())
            co_return std::nullopt;
        // Shared with the probes, since the losers go on after this coroutine has returned and
        // still report to it.
        auto state = std::make_shared<FirstWins>();
        // The full count must stand before any probe starts, because a malformed address finishes
        // inside the call that starts it. With two hosts, a bad first one takes 2 to 1 and the
        // race stays open; counting up in the loop would reach 0 and end it.
        state->pending = int(m_cachedConfig->hosts.size());
        // A copy, so the loop's list stays the same even if m_cachedConfig is replaced while
        // probes are being started.
        const QList<QString> hosts = m_cachedConfig->hosts;
        for (const QString &host : hosts)
            // Runs on; its result lands in state.
            spawnLogged(probeInto(checkHost(host), state), QStringLiteral("服务器地址探测"));
        // Named before the co_await: GCC 12 destroys an aggregate temporary
        // with a destructor inside a co_await expression twice.
        FirstWins::Awaiter firstAnswer{state};
        const auto winner = co_await firstAnswer;
        if (winner)
            api().updateBaseUrl(*winner);
        co_return winner;
    } catch (...) {
        commonPrint().log(QStringLiteral("查找服务器地址失败: ") +
                          describeError(std::current_exception()));
        co_return std::nullopt;
    }
}

QCoro::Task<bool> ConfigService::checkAvailability() {
    try {
        // Fetches anew even when a record is cached. If that fails the result is false, although
        // the older record stays in the cache.
        auto fetchingConfig = fetchConfig();
        co_await fetchingConfig;
    } catch (...) {
        commonPrint().log(QStringLiteral("获取配置失败: ") +
                          describeError(std::current_exception()));
        m_lastErrorType = QStringLiteral("CONFIG_ERROR");
        co_return false;
    }
    try {
        auto findingAvailableHost = findAvailableHost();
        const auto base = co_await findingAvailableHost;
        // The client already has its new base address by now; only the outcome is left to record.
        if (base) {
            m_lastErrorType.reset();
            co_return true;
        }
        m_lastErrorType = QStringLiteral("API_HOST_ERROR");
        co_return false;
    } catch (...) {
        commonPrint().log(QStringLiteral("检查服务器可用性失败: ") +
                          describeError(std::current_exception()));
        m_lastErrorType = QStringLiteral("UNKNOWN_ERROR");
        co_return false;
    }
}

} // namespace tw
