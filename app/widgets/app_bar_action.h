#pragma once

// A page's control in the frame's app bar, as the app-bar record holds it
// (AppBarActionHandle, compared by identity). A control has one handle for as
// long as it lives, so handing the frame the same controls again is no change.

#include "models/view_state.h"

#include <QList>
#include <QPointer>

class QWidget;

namespace tw {

class AppBarAction {
public:
    explicit AppBarAction(QWidget *control);
    // Null once the control is gone.
    QWidget *control() const { return m_control; }

private:
    QPointer<QWidget> m_control;
};

// The control's one handle (none for no control).
AppBarActionHandle appBarAction(QWidget *control);
QList<AppBarActionHandle> appBarActions(const QList<QWidget *> &controls);
// The controls still alive behind the handles, in order.
QList<QWidget *> appBarControls(const QList<AppBarActionHandle> &actions);

} // namespace tw
