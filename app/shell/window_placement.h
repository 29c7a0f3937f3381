#pragma once

// Where the main window opens. A stored position of (0, 0), or none, centres
// it. Any other is used when one of its corners lies on a display, else the
// system places the window. A display's rectangle starts at its visible
// area's origin and has the display's full size; a point lies on it when it
// is at or right of and below its left and top edges and strictly left of
// and above its right and bottom edges.

#include "models/config.h"

#include <QList>
#include <QPoint>
#include <QRect>

class QScreen;

namespace tw {

struct WindowPlacement {
    enum class Kind { centre, move, system };
    Kind kind = Kind::system;
    QPoint position; // for move
    bool operator==(const WindowPlacement &) const = default;
};

inline constexpr int kWindowMinimumWidth = 380;
inline constexpr int kWindowMinimumHeight = 500;

WindowPlacement placeWindow(const WindowProps &props, const QList<QRect> &displays);

// The rectangles placeWindow takes, of the screens the system has now.
QList<QRect> displayRectangles(const QList<QScreen *> &screens);

// The top-left corner that centres a window of `size` in `available`.
QPoint centredPosition(const QSize &size, const QRect &available);

} // namespace tw
