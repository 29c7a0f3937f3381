#pragma once

// Start-up loading of the settings: the stored Config (the defaults when
// there is none or it cannot be read; the preferences keep the unreadable
// text aside), the move of an earlier version's engine settings
// ("clash_config") into it, and the locale the interface starts in (the
// stored one, or the system's when none is stored or it is not a locale).

#include "l10n/locale_id.h"
#include "models/config.h"

#include <qcoro/qcorotask.h>

namespace tw {

class Preferences;

struct StartupResult {
    Config config;
    LocaleId locale;
    // The engine settings of an earlier version were moved into config.
    bool movedLegacyEngineSettings = false;
    // config differs from what could be stored: save it at the next chance.
    bool unsaved = false;
};

class StartupLoader {
public:
    explicit StartupLoader(Preferences &preferences)
        : m_preferences(preferences) {}

    // Loads the settings and makes the locale's message catalogue current.
    [[nodiscard]] QCoro::Task<StartupResult> load();

    // The stored engine settings of earlier versions become the settings'
    // engine settings; the old key goes and the settings are saved. Fills
    // config, movedLegacyEngineSettings and unsaved.
    [[nodiscard]] QCoro::Task<StartupResult> migrateOldData(Config config);

    // The stored locale when it is one ("en", "zh_CN", "zh_Hant_TW"), else
    // the system's.
    static LocaleId localeFor(const Config &config);

private:
    Preferences &m_preferences;
};

} // namespace tw
