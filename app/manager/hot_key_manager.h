#pragma once

// The hot-key settings into the system and the keys back into the app: the
// whole list is registered again whenever it changes (and once when the app
// starts the keys, after its first frame), and a pressed key runs its
// action: connect or disconnect, show or hide the window, the next routing
// mode, the system proxy or TUN switched over. Until the controller's
// start-up has completed only show or hide acts; the other keys are logged
// and dropped, as they would act on an engine that is not set up yet.

#include "enum/enums.h"

#include <QObject>

namespace tw {

class AppStore;
class RunControl;
class HotKeys;

class HotKeyManager : public QObject {
    Q_OBJECT
public:
    // Making it registers nothing; start() does.
    HotKeyManager(HotKeys &hotKeys, AppStore &store, RunControl &runControl,
                  QObject *parent = nullptr);

    // Registers the stored keys and follows the list from now on. Once.
    void start();
    void handle(HotAction action);

private:
    HotKeys &m_hotKeys;
    AppStore &m_store;
    RunControl &m_runControl;
    bool m_started = false;
};

} // namespace tw
