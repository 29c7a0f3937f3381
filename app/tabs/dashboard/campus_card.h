#pragma once

// Campus-network mode's switch card in the quick-options drawer. On after the
// customer confirms, off at once (CampusController does the work). Progress
// shows in dialogs the customer can't dismiss; results close themselves
// after 2 s.

#include "pages/screen_context.h"
#include "tabs/dashboard/campus_controller.h"

#include <QColor>
#include <QWidget>

#include <qcoro/qcorotask.h>

namespace tw {

class AlertDialog;
class PageClock;
class SwitchCard;

// The red of the campus note (ARGB), the red of the failure dialogs.
inline constexpr QRgb kCampusNoteColour = 0xFFF44336;

// The question before enabling: the title `campusnetworkmode` and the note
// `pleasenote` in bold red, with Cancel and Confirm.
AlertDialog *makeCampusConfirmDialog();

class CampusCard : public QWidget {
    Q_OBJECT
public:
    // The runs' parts, and the store the switch follows.
    struct Parts {
        CampusController::Parts campus;
        AppStore *store = nullptr;

        Parts(const ScreenContext &context)
            : campus(context)
            , store(context.store) {}
    };

    // `clock` (the dashboard's, which outlives the drawer) closes the results.
    CampusCard(const Parts &parts, PageClock &clock, QWidget *parent = nullptr);

    // On while the engine uses its hosts and the app's DNS settings.
    bool isOn() const;
    SwitchCard *card() const { return m_card; }
    CampusController *controller() const { return m_controller; }

    // The controller's runs, with the card's dialogs.
    [[nodiscard]] QCoro::Task<void> enable();
    [[nodiscard]] QCoro::Task<void> disable();

private:
    CampusController::Dialogs dialogs();

    PageClock &m_clock;
    CampusController *m_controller;
    SwitchCard *m_card;
};

} // namespace tw
