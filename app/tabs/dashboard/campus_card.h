#pragma once

// Campus-network mode's switch card in the quick-options drawer. On: after
// the customer confirms, the campus lines of the remote configuration are
// merged into the engine's hosts, the engine uses its hosts and the app's
// DNS, and the engine restarts. What enabling added and replaced is kept in
// the preferences, so that turning it off removes only the campus entries
// and gives back the customer's own. Progress and results show in dialogs
// the customer can't dismiss; results close themselves after 2 s.

#include "pages/screen_context.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tw {

class PageClock;
class SwitchCard;

class CampusCard : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *kRecordKey = "campusNetworkHosts";

    // `clock` (the dashboard's, which outlives the drawer) closes the results.
    CampusCard(const ScreenContext &context, PageClock &clock, QWidget *parent = nullptr);

    // On while the engine uses its hosts and the app's DNS settings.
    bool isOn() const;
    SwitchCard *card() const { return m_card; }

    [[nodiscard]] QCoro::Task<void> enable();
    [[nodiscard]] QCoro::Task<void> disable();

private:
    [[nodiscard]] QCoro::Task<void> onSwitch(bool on);
    // The engine restarted on the new settings, then the current profile
    // downloaded again; answers the download's failure (a restart failure
    // raises).
    [[nodiscard]] static QCoro::Task<std::optional<QString>>
    restartAndRefresh(ScreenContext context, QPointer<QWidget> from, QPointer<QWidget> &progress,
                      QString restartText);
    // Ends a run: the progress closed, the outcome shown where the card still is.
    struct Outcome {
        std::optional<QString> failure;
        std::optional<QString> profileFailure;
        QString logText;
        QString failedText;
        QString doneText;
    };
    void finish(QPointer<QWidget> progress, const Outcome &outcome, PageClock &clock);

    ScreenContext m_context;
    PageClock &m_clock;
    SwitchCard *m_card;
    bool m_running = false;
};

} // namespace tw
