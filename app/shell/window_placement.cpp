/*
 * Decides where the window opens from the stored position and the screens' rectangles, as plain
 * calculations that leave the moving to the caller.
 */
#include "shell/window_placement.h"

#include <QScreen>

#include <cmath>

namespace tw {

namespace {

bool onDisplay(const QRect &display, double x, double y) {
    // Uses left plus width because QRect::right() is one less: x = 1919.5 still lies on a
    // 1920-wide display at 0.
    return x >= display.left() && y >= display.top() && x < display.left() + display.width() &&
           y < display.top() + display.height();
}

} // namespace

WindowPlacement placeWindow(const WindowProps &props, const QList<QRect> &displays) {
    const double left = props.left.value_or(0);
    const double top = props.top.value_or(0);
    if (left == 0 && top == 0)
        return {WindowPlacement::Kind::centre, {}};
    for (const QRect &display : displays) {
        // Tests only the top-left and bottom-right corners: 800 by 600 at (-100, -50) is kept, as
        // (700, 550) is on a 1920 by 1080 display at the origin.
        if (onDisplay(display, left, top) ||
            onDisplay(display, left + props.width, top + props.height))
            return {WindowPlacement::Kind::move,
                    QPoint(int(std::lround(left)), int(std::lround(top)))};
    }
    return {WindowPlacement::Kind::system, {}};
}

QList<QRect> displayRectangles(const QList<QScreen *> &screens) {
    QList<QRect> rectangles;
    for (const QScreen *screen : screens)
        rectangles << QRect(screen->availableGeometry().topLeft(), screen->geometry().size());
    return rectangles;
}

QPoint centredPosition(const QSize &size, const QRect &available) {
    return available.topLeft() +
           QPoint((available.width() - size.width()) / 2, (available.height() - size.height()) / 2);
}

} // namespace tw
