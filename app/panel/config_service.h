#pragma once

// Finds the panel: fetches the remote configuration from the built-in
// sources (a raw file, a DNS TXT record read through two DNS-over-HTTPS
// resolvers), probes the panel hosts it lists and hands the first host that
// answers to the panel client.

#include "models/panel_remote_config.h"
#include "panel/panel_http.h"
#include "panel/panel_settings.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tw {

class ApiService;

class ConfigService : public QObject {
    Q_OBJECT
public:
    // The configuration, a resolver's answer and a host's guest settings are
    // each a few kilobytes. Without an overall limit the phase time-outs
    // alone let a trickling answer run for ever.
    static constexpr AnswerLimits kAnswerLimits{4 * 1024 * 1024, std::chrono::seconds(30)};

    // api: the client whose base address a found host becomes (the global one by default).
    explicit ConfigService(ApiService *api = nullptr, QObject *parent = nullptr);
    // Over a shared network access, which must outlive the service.
    ConfigService(PanelTransport &transport, ApiService *api, QObject *parent = nullptr);

    // The last record fetchConfig obtained; never cleared.
    const std::optional<RemoteConfig> &cachedConfig() const { return m_cachedConfig; }
    // Outcome of the last checkAvailability: none after success, else
    // "CONFIG_ERROR", "API_HOST_ERROR" or "UNKNOWN_ERROR".
    const std::optional<QString> &lastErrorType() const { return m_lastErrorType; }

    void setSettings(const PanelSettings &settings) { m_settings = settings; }
    const PanelSettings &settings() const { return m_settings; }
    void setTimeouts(const HttpTimeouts &timeouts) { m_http->setTimeouts(timeouts); }
    void setAnswerLimits(const AnswerLimits &limits) { m_http->setAnswerLimits(limits); }
    qint64 largestHeldAnswer() const { return m_http->largestHeldAnswer(); }

    // The first record that a source yields, in source order; fails with
    // "没有可用的配置源" or "所有配置源都失败" (ApiError).
    [[nodiscard]] QCoro::Task<RemoteConfig> fetchConfig();
    // The base address of the first host to answer, or none.
    [[nodiscard]] QCoro::Task<std::optional<QString>> findAvailableHost();
    // fetchConfig, then findAvailableHost; records lastErrorType; never fails.
    [[nodiscard]] QCoro::Task<bool> checkAvailability();

    // The base address a listed host stands for ("/api/v1" added to a host
    // without a path), or none when it is empty or not an acceptable address.
    static std::optional<QString> normaliseHost(const QString &host);
    // The record held by a resolver's JSON answer (TXT pieces joined).
    static std::optional<RemoteConfig> processDnsTxtResponse(const Json &answer);

signals:
    void configChanged();

private:
    void setUpClient();
    [[nodiscard]] QCoro::Task<std::optional<RemoteConfig>> fetchFromUrl(QString address);
    [[nodiscard]] QCoro::Task<std::optional<RemoteConfig>> fetchFromDnsTxtRecord(QString name);
    [[nodiscard]] QCoro::Task<std::optional<RemoteConfig>> fetchFromAliDnsTxtRecord(QString name);
    [[nodiscard]] QCoro::Task<std::optional<RemoteConfig>>
    fetchFromGoogleDnsTxtRecord(QString name);
    [[nodiscard]] QCoro::Task<std::optional<QString>> checkHost(QString host);
    ApiService &api();

    PanelHttpClient *m_http;
    ApiService *m_api;
    PanelSettings m_settings;
    std::optional<RemoteConfig> m_cachedConfig;
    std::optional<QString> m_lastErrorType;
};

// The one instance, made by the composition root (see base/process_wide.h).
ConfigService &configService();

} // namespace tw
