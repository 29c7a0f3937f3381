/*
 * Reduces a run of failed saves to one message: the first failure raises a flag and notifies,
 * later ones find it raised, and a successful save lowers it.
 */
#include "controller/settings_save_notice.h"

#include "controller/app_ui.h"
#include "l10n/app_localizations.h"
#include "system/preferences.h"

namespace tw {

SettingsSaveNotice::SettingsSaveNotice(Preferences &preferences, AppUi &ui, QObject *parent)
    : QObject(parent)
    , m_ui(ui) {
    connect(&preferences, &Preferences::saveFailed, this, &SettingsSaveNotice::onFailure);
    connect(&preferences, &Preferences::saved, this, [this] { m_failing = false; });
}

void SettingsSaveNotice::onFailure(const QString &reason) {
    if (m_failing)
        return;
    // Raised before the message is shown, so a failure reported meanwhile stays silent.
    m_failing = true;
    m_ui.showNotifier(appLocalizations().settingsSaveFailed(reason));
}

} // namespace tw
