#pragma once

// The hot-key settings into the system and the keys back into the app: the
// whole list is registered again whenever it changes (and once at start),
// and a pressed key runs its action: connect or disconnect, show or hide the
// window, the next routing mode, the system proxy or TUN switched over.

#include "enum/enums.h"

#include <QObject>

namespace tw {

class AppController;
class HotKeys;

class HotKeyManager : public QObject {
    Q_OBJECT
public:
    HotKeyManager(HotKeys &hotKeys, AppController &controller, QObject *parent = nullptr);

    void handle(HotAction action);

private:
    AppController &m_controller;
};

} // namespace tw
