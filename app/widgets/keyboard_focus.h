#pragma once

// The kit's one focus rule: a control draws its focus (ring, state layer)
// only while the keyboard put the focus there (Tab, Backtab, a shortcut, the
// arrow keys inside a list). The focus a window hands its first control on
// opening and a click show none, so a pointer user never sees a ring they did
// not ask for. Focus coming back from another window, a popup or a closed
// route shows what it showed when it left.
//
// One application-wide event filter keeps the mark on each widget; it is
// installed by the first control or style that asks.

class QWidget;

namespace tw {

// The widget has the focus and the keyboard put it there.
bool showsKeyboardFocus(const QWidget *widget);

// Installs the filter that follows focus changes (once per application).
void trackKeyboardFocus();

} // namespace tw
