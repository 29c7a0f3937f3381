#pragma once

// The base of the kit's custom-painted buttons (icon buttons, chips, the
// floating button, rows): focusable by Tab and click, Enter and Space act,
// hover repaints, and the accessible name doubles as the tooltip.
//
// The focus is drawn (ring and state layer) by the kit's one focus rule
// (widgets/keyboard_focus.h): after keyboard navigation only.

#include <QAbstractButton>

namespace tw {

class PaintedButton : public QAbstractButton {
    Q_OBJECT
public:
    // An empty name leaves name and tooltip to the subclass.
    explicit PaintedButton(const QString &accessibleName, QWidget *parent = nullptr);

    // Has the focus, and the keyboard put it here: draw the focus.
    bool showsFocus() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace tw
