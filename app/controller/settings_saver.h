#pragma once

// Writing the settings: now, or one debounce after the last request. A save
// that fails is told to the customer (SettingsSaveNotice) and tried again.

#include <QObject>

#include <qcoro/qcorotask.h>

namespace tw {

class ControllerRuntime;

class SettingsSaver : public QObject {
    Q_OBJECT
public:
    SettingsSaver(ControllerRuntime &runtime, QObject *parent);

    // ConfigPersister::flush; false when a write failed.
    [[nodiscard]] QCoro::Task<bool> savePreferences();
    void savePreferencesDebounce();

private:
    ControllerRuntime &m_runtime;
};

} // namespace tw
