#include "providers/startup_loader.h"

#include "common/locale_ext.h"
#include "l10n/app_localizations.h"
#include "log/common_print.h"
#include "system/preferences.h"

#include <QRegularExpression>

namespace tw {

namespace {

// A language code, then optionally a script and a country (or region
// number), each a plain run of letters or digits.
bool isLocaleText(const LocaleId &locale) {
    static const QRegularExpression language(QStringLiteral("^[A-Za-z]{2,8}$"));
    static const QRegularExpression script(QStringLiteral("^[A-Za-z]{4}$"));
    static const QRegularExpression country(QStringLiteral("^([A-Za-z]{2}|[0-9]{3})$"));
    if (!language.match(locale.language).hasMatch())
        return false;
    if (!locale.script.isEmpty() && !script.match(locale.script).hasMatch())
        return false;
    return !locale.country || country.match(*locale.country).hasMatch();
}

} // namespace

QCoro::Task<StartupResult> StartupLoader::load() {
    auto reading = m_preferences.getConfig();
    std::optional<Config> stored = co_await reading;
    auto migrating = migrateOldData(stored ? std::move(*stored) : Config{});
    StartupResult result = co_await migrating;
    result.locale = localeFor(result.config);
    AppLocalizations::load(result.locale);
    co_return result;
}

QCoro::Task<StartupResult> StartupLoader::migrateOldData(Config config) {
    StartupResult result;
    auto reading = m_preferences.getClashConfig();
    const std::optional<ClashConfig> legacy = co_await reading;
    if (legacy) {
        config.patchClashConfig = *legacy;
        result.movedLegacyEngineSettings = true;
        // Saved before the old key goes, so that a failed save loses nothing:
        // the old key then stays and is moved again at the next start.
        auto saving = m_preferences.saveConfig(config);
        if (co_await saving) {
            auto clearing = m_preferences.clearClashConfig();
            co_await clearing;
        } else {
            commonPrint().log(QStringLiteral("The moved engine settings could not be saved"));
            result.unsaved = true;
        }
    }
    result.config = std::move(config);
    co_return result;
}

LocaleId StartupLoader::localeFor(const Config &config) {
    const std::optional<LocaleId> stored = other::getLocaleForString(config.appSetting.locale);
    if (stored && isLocaleText(*stored))
        return *stored;
    if (config.appSetting.locale)
        commonPrint().log(
            QStringLiteral("The stored locale \"%1\" is not a locale; using the system's")
                .arg(*config.appSetting.locale));
    return LocaleId::system();
}

} // namespace tw
