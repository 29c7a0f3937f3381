#pragma once

// Counts the paint events a widget receives: whether a frame of an animation
// repaints only the widget that moves, or the page beneath it too.

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace tw::test {

class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget *watched) { watched->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace tw::test
