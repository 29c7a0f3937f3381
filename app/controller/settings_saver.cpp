/*
 * Saves settings by flushing the persister, either at once or through the shared debouncer, and
 * sets up the failure notice that listens to the preferences.
 */
#include "controller/settings_saver.h"

#include "common/debouncer.h"
#include "controller/controller_runtime.h"
#include "controller/settings_save_notice.h"
#include "log/common_print.h"
#include "log/spawn_logged.h"
#include "providers/config_persister.h"

#include <QPointer>

namespace tw {

SettingsSaver::SettingsSaver(ControllerRuntime &runtime, QObject *parent)
    : QObject(parent)
    , m_runtime(runtime) {
    // Not leaked: this object is its parent and deletes it.
    new SettingsSaveNotice(runtime.deps().preferences, runtime.deps().ui, this);
}

QCoro::Task<bool> SettingsSaver::savePreferences() {
    commonPrint().log(QStringLiteral("save preferences"));
    return m_runtime.deps().persister.flush();
}

void SettingsSaver::savePreferencesDebounce() {
    m_runtime.deps().debouncer.call(
        DebounceTag::savePreferences,
        [self = QPointer<SettingsSaver>(this)] {
            // The debounced call can fire after the saver is destroyed; the guard then makes it do
            // nothing.
            if (self)
                self->m_runtime.spawn(ignoringResult(self->savePreferences()),
                                      QStringLiteral("saving the settings"));
        },
        m_runtime.deps().timing.debounce);
}

} // namespace tw
