#pragma once

// The app's own behaviour: minimise on exit, the engine's logs (turned on
// only with the log access code), closing connections after a server
// change, counting only proxied traffic, the update check at start-up.

#include "pages/screen_context.h"

#include <QWidget>

#include <QCoro/QCoroTask>

namespace tw {

class AppStore;

class ApplicationSettingTab : public QWidget {
    Q_OBJECT
public:
    // The rows read and write the store's app settings, and nothing else.
    struct Parts {
        AppStore *store = nullptr;

        Parts() = default;
        Parts(const ScreenContext &context)
            : store(context.store) {}
    };

    explicit ApplicationSettingTab(const Parts &parts, QWidget *parent = nullptr);
};

// Shows the access-code dialog over `from`: true only after the right code,
// none when it was closed without it.
[[nodiscard]] QCoro::Task<std::optional<bool>> askLogAccessCode(const QWidget *from);

} // namespace tw
