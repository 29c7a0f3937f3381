#pragma once

// A button busy with the work it started, without giving the keyboard focus
// away. Disabling a focused button makes Qt hand the focus to the next
// control (after Send the next Space would press "Back to login"); a busy
// button instead stays enabled and keeps its place in the Tab order and the
// focus, and takes no press: neither the pointer, nor Space, Enter or its
// shortcut. It shows the kit's spinner in place of its label or icon, looks
// disabled (no hover or press layer) and tells assistive technology
// "Loading..." as its description. Tab and the arrow keys move on as usual.
//
//     ButtonBusy::of(m_send)->setBusy(state.sending);   // instead of setEnabled(!sending)
//
// A button that may not act for a while after its work (Send counting down
// the seconds before it may send again) is inert: the same, with its label
// (the count) in place of the spinner.
//
//     ButtonBusy::of(m_send)->setInert(state.countingDown);
//
// The kit's push buttons (FilledButton, TextButton, OutlinedButton), IconButton and
// FloatingButton draw these looks themselves; a custom-painted button leaves
// out its label while isBusy(this) (spinner() is placed over its centre) and
// draws its disabled look while refusesPresses(this). A call of click() in
// code, or a screen reader's press, still reaches the button: the action
// keeps its own flag against a second run.

#include <QObject>
#include <QString>

class QAbstractButton;
class QWidget;

namespace tw {

class BusySpinner;

class ButtonBusy : public QObject {
    Q_OBJECT
public:
    static constexpr int kSpinnerSize = 20;

    // The busy state of `button` (made at the first call, a child of it).
    static ButtonBusy *of(QAbstractButton *button);
    // The spinner stands in for the button's label now.
    static bool isBusy(const QWidget *button);
    // Busy or inert: the button takes no press and looks disabled.
    static bool refusesPresses(const QWidget *button);

    void setBusy(bool busy);
    bool busy() const { return m_busy; }
    void setInert(bool inert);
    bool inert() const { return m_inert; }
    // The spinner over the button's centre (its colour and size may change).
    BusySpinner *spinner() const { return m_spinner; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ButtonBusy(QAbstractButton *button);
    void apply();
    void placeSpinner();

    QAbstractButton *m_button;
    BusySpinner *m_spinner;
    bool m_busy = false;
    bool m_inert = false;
    bool m_described = false;
    // The button's own description, given back when the work ends.
    QString m_description;
};

} // namespace tw
