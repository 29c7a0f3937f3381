#pragma once

// The in-app log's export, without widgets: one at a time, the controller's
// export (which asks where to save) under the page's loading bar, and a word
// once the file is written. The page owns it and hands in what needs the
// window.

#include "pages/screen_context.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tw {

class AppController;

class LogsExportController : public QObject {
    Q_OBJECT
public:
    struct State {
        bool exporting = false;
    };
    struct Window {
        // The page is in a frame with a loading bar: no export without one.
        std::function<bool()> canShow;
        // Runs the export under the page's loading bar and shows its failure:
        // true when written, false when cancelled, none after a failure.
        std::function<QCoro::Task<std::optional<bool>>(QCoro::Task<bool> work)> runShown;
        // A notice the customer closes (one OK).
        std::function<QCoro::Task<void>(const QString &text)> tell;
    };

    // The export is the controller's (AppController::exportLogs).
    struct Parts {
        AppController *controller = nullptr;

        Parts() = default;
        Parts(const ScreenContext &context)
            : controller(context.controller) {}
    };

    LogsExportController(const Parts &parts, Window window, QObject *parent = nullptr);

    const State &state() const { return m_state; }
    // Nothing while an export is under way, without the app's controller or
    // without the page's frame.
    [[nodiscard]] QCoro::Task<void> exportAll();

signals:
    void changed();

private:
    Parts m_parts;
    Window m_window;
    State m_state;
};

} // namespace tw
