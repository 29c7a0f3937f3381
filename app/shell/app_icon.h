#pragma once

// The app's icon, drawn in code (a tide of three waves in a round badge) so
// that every size is sharp: the window, the tray and the title bar use it.

#include <QIcon>
#include <QPixmap>

namespace tw {

QIcon appIcon();
// The round badge at `size` logical pixels for a device pixel ratio.
QPixmap appIconPixmap(int size, qreal devicePixelRatio = 1.0);

} // namespace tw
