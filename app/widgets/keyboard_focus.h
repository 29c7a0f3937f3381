#pragma once

// The kit's one focus rule, as browsers show :focus-visible: a control draws
// its focus (ring, state layer) only when the keyboard is what brought it
// there.
// - Tab, Backtab and a shortcut show it; a click hides it.
// - Focus moved without a key (code: a page or dialog that opens, a route
//   that closes; Qt itself: the focused control was hidden or disabled, which
//   Qt reports as a Tab) shows it only while the keyboard is in use, that is
//   when the last input was a key rather than the pointer. So nobody who
//   uses the mouse sees a ring at the opening of a page, and a keyboard user
//   sees where the focus went.
// - A key pressed in a control shows its focus from then on (the arrow keys
//   in a list move its current row).
// - Focus coming back from another window or a popup shows what it showed
//   when it left.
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
