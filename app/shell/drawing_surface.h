#pragma once

// A top-level window's drawing surface made before its first paint, at the
// window's size, with all of its memory mapped in one call. Left to the
// first paint, clearing a fresh surface takes one page fault per 4 KiB
// (about 530 for a window of 900 by 600), and on a virtual machine those
// faults cost several milliseconds of the first frame; mapping the range at
// once costs a fraction of that. The first paint then draws into this same
// surface: the toolkit keeps a surface whose size has not changed.

class QWidget;

namespace tw {

// Creates the window's native window if it has none. Works on the X11 and
// offscreen platforms, whose surfaces are plain memory made when they are
// sized; does nothing elsewhere (Windows, Wayland: their surfaces are made
// at the first paint), for a child widget, or on a scaled screen, where the
// surface is not plain memory before the first paint.
void prepareDrawingSurface(QWidget *window);

} // namespace tw
