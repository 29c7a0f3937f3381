/*
 * Binds a switch card to two stored settings and to the campus controller's runs. Moving the
 * switch starts a run through the controller, which changes the store; the store's subscriptions
 * then redraw the switch, so its position comes from the settings and not from the click. Each run
 * gets its own set of dialog callbacks, which hold the card weakly because a run may outlive it.
 */
#include "tabs/dashboard/campus_card.h"

#include "common/page_clock.h"
#include "l10n/app_localizations.h"
#include "log/spawn_logged.h"
#include "providers/app_store.h"
#include "tabs/dashboard/dashboard_support.h"
#include "tabs/dashboard/quick_controls.h"
#include "ui_support/readable_colour.h"
#include "widgets/context.h"
#include "widgets/dialogs.h"
#include "widgets/message_label.h"
#include "widgets/theme.h"

#include <QPointer>
#include <QVBoxLayout>

namespace tw {

using namespace dashboard;

CampusCard::CampusCard(const Parts &parts, PageClock &clock, QWidget *parent)
    : QWidget(parent)
    , m_clock(clock)
    , m_controller(new CampusController(parts.campus, this)) {
    m_card = new SwitchCard(
        appLocalizations().campusnetworkmode(), QStringLiteral("school"),
        [this](bool on) {
            m_card->setValue(isOn()); // the switch shows the settings, not the wish
            spawnLogged(m_controller->switchTo(on, dialogs()),
                        QStringLiteral("campus-network mode"));
        },
        {}, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_card);
    AppStore &store = *parts.store;
    // Both settings are watched because the switch is on only while both are: a change to either
    // one, from a run or from elsewhere, can turn it.
    store.patchClashConfig().subscribe(this, [this](const auto &) { m_card->setValue(isOn()); });
    store.overrideDns().subscribe(this, [this](const auto &) { m_card->setValue(isOn()); });
    // Sets the starting position without relying on a first call from the subscriptions.
    m_card->setValue(isOn());
}

bool CampusCard::isOn() const {
    return m_controller->isOn();
}

QCoro::Task<void> CampusCard::enable() {
    return m_controller->enable(dialogs());
}

QCoro::Task<void> CampusCard::disable() {
    return m_controller->disable(dialogs());
}

AlertDialog *makeCampusConfirmDialog() {
    AlertDialog *dialog =
        makeMessageDialog(appLocalizations().pleasenote(), appLocalizations().campusnetworkmode());
    // The warning must not be read past: bold, in the red of the failures,
    // deepened (or lightened) as far as the dialog's surface needs for it to
    // read, in every scheme.
    if (auto *note = dialog->findChild<MessageLabel *>()) {
        QFont font = note->font();
        font.setBold(true);
        note->setFont(font);
        followTheme(note, [note] {
            const QColor ink = legibleOn(QColor::fromRgba(kCampusNoteColour),
                                         colorScheme(note).surfaceContainerHigh);
            QPalette palette = note->palette();
            // Both text roles get the ink, so the colour holds whichever of the two the label
            // draws with.
            palette.setColor(QPalette::WindowText, ink);
            palette.setColor(QPalette::Text, ink);
            note->setPalette(palette);
        });
    }
    return dialog;
}

CampusController::Dialogs CampusCard::dialogs() {
    // A run goes on after the drawer closed: each dialog checks the card.
    QPointer<CampusCard> self(this);
    // The clock is held weakly too, since it is a separate object whose lifetime the card does not
    // control.
    QPointer<PageClock> clock(&m_clock);
    CampusController::Dialogs shown;
    shown.confirm = [self]() -> QCoro::Task<std::optional<bool>> {
        return showCommonDialog<bool>(self.data(), makeCampusConfirmDialog());
    };
    shown.showProgress = [self](const QString &text) -> std::function<void()> {
        QPointer<QWidget> dialog = showProgressDialog(self.data(), text);
        // Captures the dialog weakly, so a dialog destroyed earlier is passed on as null and not
        // as a dangling pointer.
        return [dialog] { closeDialog(dialog); };
    };
    shown.showResult = [self, clock](const QString &text, bool error) {
        if (self && clock)
            showResultDialog(self.data(), text, error, *clock);
    };
    return shown;
}

} // namespace tw
