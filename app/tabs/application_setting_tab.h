#pragma once

// The app's own behaviour: minimise on exit, the engine's logs (turned on
// only with the log access code), closing connections after a server
// change, counting only proxied traffic, the update check at start-up.

#include <QWidget>

#include <QCoro/QCoroTask>

namespace tw {

class AppStore;

class ApplicationSettingTab : public QWidget {
    Q_OBJECT
public:
    explicit ApplicationSettingTab(AppStore &store, QWidget *parent = nullptr);
};

// Shows the access-code dialog over `from`: true only after the right code.
[[nodiscard]] QCoro::Task<bool> askLogAccessCode(const QWidget *from);

} // namespace tw
