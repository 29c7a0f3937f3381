/*
 * Finds the update manifest's address, downloads the manifest and reduces it to one version, text
 * and download address for Windows. The address comes from the remote configuration, which is
 * fetched first when none is cached. fetchAppUpdate reports failure by throwing; checkAppUpdate
 * wraps it and turns every exception into a log line and an empty result.
 */
#include "panel/app_update.h"

#include "common/error_text.h"
#include "log/common_print.h"
#include "models/panel_convert.h"
#include "panel/api_service.h"
#include "panel/config_decode.h"
#include "panel/config_service.h"
#include "panel/panel_settings.h"

namespace tw {

namespace {

// A present, non-null value's text form; none otherwise.
std::optional<QString> safeText(const Json &object, const char *key) {
    const Json &v = jsonAt(object, key);
    if (v.is_null())
        return std::nullopt;
    return jsonTextForm(v);
}

} // namespace

std::optional<Json> decodeUpdateData(const Json &input) {
    return decodeConfigData(input);
}

Json extractPlatformSpecificUpdateInfo(const Json &manifest) {
    Json result = Json::object();
    result["version"] = toStd(safeText(manifest, "version").value_or(QStringLiteral("1.0.0")));
    result["body"] = toStd(safeText(manifest, "body").value_or(QStringLiteral("新版本发布")));
    const auto url = safeText(manifest, "download_url");
    result["download_url"] = url ? Json(toStd(*url)) : Json(nullptr);
    const Json &windows = jsonAt(jsonAt(manifest, "platforms"), "windows");
    if (windows.is_object()) {
        // The Windows entry is laid over the top-level values key by key. With version 1.2.0 at
        // the top and only a download_url under windows, the result keeps 1.2.0 and takes the
        // Windows address.
        for (const char *key : {"download_url", "body", "version"}) {
            if (const auto value = safeText(windows, key))
                result[key] = toStd(*value);
        }
    }
    return result;
}

QString builtInUpdateManifestUrl() {
    return panelSettings().updateManifestUrl;
}

QCoro::Task<AppUpdate> ApiService::fetchAppUpdate() {
    ConfigService &config = m_config ? *m_config : configService();
    // A cached configuration is used however old it is; the fetch only fills an empty cache.
    if (!config.cachedConfig()) {
        try {
            auto fetchingConfig = config.fetchConfig();
            co_await fetchingConfig;
        } catch (...) {
            // The built-in manifest address is used instead.
            commonPrint().log(QStringLiteral("更新检查没有远程配置: ") +
                              describeError(std::current_exception()));
        }
    }
    // Looked up after the await, since a successful fetch has filled the cache by now.
    const QString address = config.cachedConfig() ? config.cachedConfig()->updateUrl
                                                  : config.settings().updateManifestUrl;
    HttpRequest request = HttpRequest::get(address);
    request.absolute = true; // never carries the panel token
    request.maxBytes = kUpdateManifestMaxBytes;
    std::optional<Json> manifest;
    try {
        auto sending = m_http->send(request);
        const auto a = co_await sending;
        if (!a.hasBody())
            throw ApiError(QStringLiteral("the update manifest is empty"));
        // The bytes go in as a JSON string, so that the decoder sees the text as it came and can
        // try it as Base64.
        manifest = decodeUpdateData(Json(std::string(a.raw.constData(), size_t(a.raw.size()))));
    } catch (const ApiError &) {
        // An ApiError keeps its own message; anything else is wrapped in one below.
        throw;
    } catch (...) {
        throw ApiError(describeError(std::current_exception()));
    }
    if (!manifest)
        throw ApiError(QStringLiteral("the update manifest is not a JSON object"));
    co_return fromJson<AppUpdate>(extractPlatformSpecificUpdateInfo(*manifest));
}

QCoro::Task<std::optional<AppUpdate>> ApiService::checkAppUpdate() {
    try {
        QCoro::Task<AppUpdate> fetch = fetchAppUpdate();
        co_return co_await fetch;
    } catch (...) {
        commonPrint().log(QStringLiteral("更新检查失败: ") +
                          describeError(std::current_exception()));
        co_return std::nullopt;
    }
}

} // namespace tw
