#pragma once

// Recording a hot key, without widgets: the recorder's answer (remove the
// binding, or a new one), a binding without a key or a modifier and one
// already stored (for any action) refused with a message, anything else
// stored. Global hot keys pause while the recorder is open. The page owns it
// and hands in its dialogs.

#include "enum/enums.h"
#include "models/config.h"
#include "pages/screen_context.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tw {

class AppController;
class AppStore;

// What the recorder closed with.
struct RecorderOutcome {
    bool remove = false; // Remove pressed; else Confirm with `binding`
    HotKeyAction binding;
};

class HotKeyController : public QObject {
    Q_OBJECT
public:
    struct Window {
        // The recorder over the action's binding: none when cancelled.
        std::function<QCoro::Task<std::optional<RecorderOutcome>>(const HotKeyAction &current)>
            record;
        // A notice the customer closes (one OK).
        std::function<QCoro::Task<void>(const QString &text)> tell;
        // Pauses the global hot keys (true) or gives them the stored actions again.
        std::function<void(bool paused)> pauseHotKeys;
    };

    // The stored bindings are the store's; a new one is stored through the
    // controller (AppController::updateOrAddHotKeyAction).
    struct Parts {
        AppStore *store = nullptr;
        AppController *controller = nullptr;

        Parts() = default;
        Parts(const ScreenContext &context)
            : store(context.store)
            , controller(context.controller) {}
    };

    HotKeyController(const Parts &parts, Window window, QObject *parent = nullptr);

    [[nodiscard]] QCoro::Task<void> record(HotAction action);

private:
    Parts m_parts;
    Window m_window;
};

} // namespace tw
