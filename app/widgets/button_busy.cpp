/*
 * Blocks a button's presses by filtering its events, and mirrors the state into dynamic properties
 * on the button, which painting code reads through the static queries. setBusy() and setInert()
 * each change one flag, and apply() then works out what follows from the two together. The event
 * filter reads the same flags, and also follows resizes of the button and the spinner to keep the
 * spinner centred.
 */
#include "widgets/button_busy.h"

#include "l10n/app_localizations.h"
#include "widgets/busy_spinner.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QEvent>
#include <QKeyEvent>

namespace tw {

namespace {

// Read by the style and the kit's painted buttons: the spinner instead of
// the label; the disabled look.
constexpr const char *kBusyProperty = "twBusy";
constexpr const char *kRefusingProperty = "twRefusesPresses";

bool activates(const QKeyEvent &key) {
    switch (key.key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Select:
        return true;
    default:
        return false;
    }
}

} // namespace

ButtonBusy::ButtonBusy(QAbstractButton *button)
    : QObject(button)
    , m_button(button)
    , m_spinner(new BusySpinner(button, kSpinnerSize)) {
    m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_spinner->hide();
    m_spinner->installEventFilter(this); // a new diameter places it again
    button->installEventFilter(this);
}

ButtonBusy *ButtonBusy::of(QAbstractButton *button) {
    // Looking for an existing child first keeps one pair of flags per button, however often
    // callers ask.
    if (auto *existing = button->findChild<ButtonBusy *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new ButtonBusy(button);
}

bool ButtonBusy::isBusy(const QWidget *button) {
    return button && button->property(kBusyProperty).toBool();
}

bool ButtonBusy::refusesPresses(const QWidget *button) {
    return button && button->property(kRefusingProperty).toBool();
}

void ButtonBusy::setBusy(bool busy) {
    if (busy == m_busy)
        return;
    m_busy = busy;
    apply();
}

void ButtonBusy::setInert(bool inert) {
    if (inert == m_inert)
        return;
    m_inert = inert;
    apply();
}

void ButtonBusy::apply() {
    // The flags are independent: when busy ends while inert is still set, the spinner goes and the
    // description returns, but the button keeps refusing.
    const bool refusing = m_busy || m_inert;
    m_button->setProperty(kBusyProperty, m_busy);
    m_button->setProperty(kRefusingProperty, refusing);
    if (refusing)
        m_button->setDown(false); // a press under way ends without a click
    // apply() also runs when only the inert flag changes. Without m_described, such a pass during
    // the work would save the loading text as the button's own description.
    if (m_busy && !m_described) {
        m_description = m_button->accessibleDescription();
        m_button->setAccessibleDescription(appLocalizations().loading());
        m_described = true;
    } else if (!m_busy && m_described) {
        m_button->setAccessibleDescription(m_description);
        m_described = false;
    }
    if (m_busy)
        placeSpinner();
    m_spinner->setVisible(m_busy);
    m_button->update();
}

bool ButtonBusy::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_spinner) {
        if (event->type() == QEvent::Resize)
            placeSpinner();
        return false;
    }
    if (watched != m_button)
        return false;
    switch (event->type()) {
    case QEvent::Resize:
        placeSpinner();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Shortcut:
        // Taken here: the button stays enabled (and focused) but refuses.
        return m_busy || m_inert;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // Both halves of a key press are taken, because a button clicks when Space is released.
        return (m_busy || m_inert) && activates(*static_cast<QKeyEvent *>(event));
    default:
        break;
    }
    return false;
}

void ButtonBusy::placeSpinner() {
    const QSize size = m_spinner->size();
    // A button of 100 by 36 with a spinner of 20 puts it at (40, 8).
    m_spinner->move((m_button->width() - size.width()) / 2,
                    (m_button->height() - size.height()) / 2);
    m_spinner->raise();
}

} // namespace tw
