#pragma once

// Campus-network mode's logic, without widgets. Enabling merges the campus
// lines of the remote configuration into the engine's hosts, turns on the
// engine's hosts and the app's DNS, and restarts the engine; what it added
// and replaced is kept in the preferences ("campusNetworkHosts"), so that
// disabling removes only the campus entries and gives back the customer's
// own. A failure before the restart puts every setting back; a current
// profile from an address is downloaded again after the restart, and its
// failure alone keeps the mode and says so.
//
// The card hands in its dialogs for each run. A run goes on when the card
// (and this controller with it) goes: the drawer may close meanwhile.

#include "pages/screen_context.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tw {

class CampusController : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kRecordKey = "campusNetworkHosts";

    struct State {
        // A run is under way: the switch takes no other.
        bool running = false;
    };
    // What the card shows for a run. Each does nothing once the card is gone.
    struct Dialogs {
        // The question before enabling: true to go on, none when dismissed.
        std::function<QCoro::Task<std::optional<bool>>()> confirm;
        // A dialog the customer can't dismiss, with the step under way;
        // answers what closes it.
        std::function<std::function<void()>(const QString &text)> showProgress;
        // The outcome, in a dialog that closes itself.
        std::function<void(const QString &text, bool error)> showResult;
    };

    // What a run reaches outside itself: the store (the engine's hosts and
    // the app's DNS), the controller (the engine's restart and the profile's
    // download), the remote configuration (the campus lines) and the
    // preferences (what the mode changed).
    struct Parts {
        AppStore *store = nullptr;
        AppController *controller = nullptr;
        ConfigService *config = nullptr;
        Preferences *preferences = nullptr;

        Parts() = default;
        Parts(const ScreenContext &context)
            : store(context.store)
            , controller(context.controller)
            , config(context.config)
            , preferences(context.preferences) {}
    };

    explicit CampusController(const Parts &parts, QObject *parent = nullptr);

    const State &state() const { return m_state; }
    // On while the engine uses its hosts and the app's DNS settings.
    bool isOn() const;

    // The switch moved to `on`: disables at once, enables after the
    // confirmation; nothing while a run is under way.
    [[nodiscard]] QCoro::Task<void> switchTo(bool on, Dialogs dialogs);
    [[nodiscard]] QCoro::Task<void> enable(Dialogs dialogs);
    [[nodiscard]] QCoro::Task<void> disable(Dialogs dialogs);

signals:
    void changed();

private:
    void setRunning(bool running);

    Parts m_parts;
    State m_state;
};

} // namespace tw
