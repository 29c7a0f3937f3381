#pragma once

// A strip of tabs that scrolls sideways when the tabs are wider than it (the
// proxy groups). The tabs are the kit's: no frame and no divider line, no
// hover or press highlight, the current tab in the primary colour over a
// short bar, the focus ring after keyboard use only. The wheel over the
// strip scrolls it (either wheel direction) and never changes the tab; a tab
// chosen with the keyboard or elsewhere (a sheet of every group) is scrolled
// into view, clear of what covers the strip's end.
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

    // How far, from the end edge of the strip's own area, something drawn
    // over the strip hides the tabs (a fade and a button): a tab brought into
    // view stops clear of it.
    // The tabs get as much room after the last one, so the last one can be
    // brought clear of it too.
    void setCoveredEnd(int pixels);
    int coveredEnd() const { return m_coveredEnd; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void overflowChanged(bool overflows);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateOverflow();
    void placeTabs();
    // Scrolls the tab at `index` into view.
    void reveal(int index);

    QTabBar *m_tabBar;
    // Holds the tabs and the room after them; the strip scrolls it.
    QWidget *m_row;
    bool m_overflows = false;
    int m_coveredEnd = 0;
};

} // namespace tw
