#pragma once

// A strip of tabs that scrolls sideways when the tabs are wider than it (the
// proxy groups). The tabs are the kit's: no frame and no divider line, no
// hover or press highlight, the current tab in the primary colour over a
// short bar, the focus ring after keyboard use only. The wheel over the
// strip scrolls it (either wheel direction) and never changes the tab; a tab
// chosen with the keyboard is scrolled into view.
//
//     auto *strip = new TabStrip(this);
//     strip->tabBar()->addTab(name);
//     connect(strip->tabBar(), &QTabBar::currentChanged, ...);
//     connect(strip, &TabStrip::overflowChanged, ...); // room for a "more" button

#include <QScrollArea>

class QTabBar;

namespace tw {

class TabStrip : public QScrollArea {
    Q_OBJECT
public:
    explicit TabStrip(QWidget *parent = nullptr);

    QTabBar *tabBar() const { return m_tabBar; }
    // The tabs are wider than the strip.
    bool overflows() const { return m_overflows; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void overflowChanged(bool overflows);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void updateOverflow();
    // Scrolls the tab at `index` into view.
    void reveal(int index);

    QTabBar *m_tabBar;
    bool m_overflows = false;
};

} // namespace tw
