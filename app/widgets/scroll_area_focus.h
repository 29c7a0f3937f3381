#pragma once

// A page's scroll area takes the keyboard (Tab reaches it, so a long text
// with no control in it can be read with the arrow and page keys), and a
// keyboard user must see when it holds it: while the keyboard put the focus
// there, a ring in the primary colour is drawn around what the area shows,
// over its content. The ring is a child of the area, shown only while the
// area has the focus, so it costs nothing the rest of the time.

class QAbstractScrollArea;
class QObject;

namespace tw {

// Gives the area its ring (once; later calls do nothing). Also for a
// read-only text view a page lays out in full (a description the keyboard
// stops at for its links).
void showScrollAreaFocus(QAbstractScrollArea *area);

// True for a plain QScrollArea, as pages make them (not a kit subclass with a
// look of its own, nor an item view).
bool isPlainScrollArea(const QObject *object);

} // namespace tw
