#pragma once

namespace tw {

// The first web view in a window that is already shown makes Qt replace the
// window's native window with one that draws through OpenGL. The old native
// window held the keyboard focus, and with no window manager to hand it on
// (X11 without one) the window is left inactive: no key reaches it, and the
// app stops drawing an inactive window after a few seconds. From the first
// call on, a window holding a web view whose native window was replaced
// while it was the active one is activated again, for as long as the
// returned filter lives (it is a child of `owner`). One per application.
QObject *keepWebViewWindowsActive(QObject *owner);

} // namespace tw
