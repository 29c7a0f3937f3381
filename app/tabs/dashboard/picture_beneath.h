#pragma once

// What a widget's ancestors paint beneath it, as one picture of the widget's
// size, made once and kept while the widget sits at the same place of a
// window of the same size and the palette stays.
//
// A widget that animates over the page (the connect button's breathing, a
// banner's turn) and draws this picture first can paint itself as opaque:
// each frame then repaints that widget alone, not every widget beneath it
// down to the window. Only the ancestors are drawn, each without its other
// children: a sibling shown over the widget (a message, a sheet) is drawn
// by Qt over the widget's frames as it is over any widget, and is never
// taken into the picture. A sibling beneath the widget is left out too: the
// widget is one that sits alone in its place on the page.

#include <QPixmap>
#include <QPoint>
#include <QSize>

class QEvent;
class QWidget;

namespace tw {

class PictureBeneath {
public:
    // The picture beneath `widget` as it stands; made again after `forget`
    // or when the widget moved in its window, either was resized or the
    // device pixel ratio changed.
    const QPixmap &of(const QWidget &widget);
    // Makes the next `of` draw the ancestors again (a palette or style
    // change, which the size and place do not show).
    void forget() { m_picture = QPixmap(); }
    // For the widget's event() after its own handling: marks the widget
    // opaque once its style has polished it (a style may clear the mark),
    // and forgets the picture and repaints on a change of palette or style.
    void follow(QWidget &widget, const QEvent &event);
    // How many times the ancestors were drawn, for tests.
    int made() const { return m_made; }

private:
    QPixmap m_picture;
    QPoint m_place;
    QSize m_size;
    QSize m_windowSize;
    qreal m_ratio = 0;
    int m_made = 0;
};

} // namespace tw
