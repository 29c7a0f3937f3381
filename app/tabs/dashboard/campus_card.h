#pragma once

// Campus-network mode's switch card in the quick-options drawer. On after the
// customer confirms, off at once (CampusController does the work). Progress
// shows in dialogs the customer can't dismiss; results close themselves
// after 2 s.

#include "pages/screen_context.h"
#include "tabs/dashboard/campus_controller.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

namespace tw {

class PageClock;
class SwitchCard;

class CampusCard : public QWidget {
    Q_OBJECT
public:
    // `clock` (the dashboard's, which outlives the drawer) closes the results.
    CampusCard(const ScreenContext &context, PageClock &clock, QWidget *parent = nullptr);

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
