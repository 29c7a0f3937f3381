#pragma once

// The base of the kit's custom-painted buttons (icon buttons, chips, the
// floating button, rows): focusable by Tab and click, Enter and Space act,
// hover repaints, and the accessible name doubles as the tooltip.
//
// The focus is drawn (ring and state layer) only once the keyboard moved it
// here (Tab, Backtab, a shortcut): the focus a window gives its first control
// on opening and a click show none, so a pointer user never sees a ring they
// did not ask for. Focus coming back (from another window, a popup, a closed
// page) shows what it showed when it left.

#include <QAbstractButton>

namespace tw {

class PaintedButton : public QAbstractButton {
    Q_OBJECT
public:
    // An empty name leaves name and tooltip to the subclass.
    explicit PaintedButton(const QString &accessibleName, QWidget *parent = nullptr);

    // Has the focus, and the keyboard put it here: draw the focus.
    bool showsFocus() const { return hasFocus() && m_focusFromKeyboard; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    bool m_focusFromKeyboard = false;
};

} // namespace tw
