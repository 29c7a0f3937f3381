#pragma once

// Keeps a newest-first list where the customer left it: the position counts
// from the oldest end (the bottom), so rows arriving at the top do not move
// what is being read, while a list scrolled to the top keeps showing the
// newest rows. The position is written to `remembered` as it changes (0 for
// the top) and read from it when the list opens: 0 opens at the newest rows.

#include <QObject>

#include <memory>

class QScrollBar;

namespace tw {

// Where a list was left, counted from its oldest end (0: at the newest),
// shared by the pages that show the same list one after another.
using RememberedPosition = std::shared_ptr<double>;

class OldestEndAnchor : public QObject {
    Q_OBJECT
public:
    // `remembered` may be null: the list opens at the newest rows.
    OldestEndAnchor(QScrollBar *bar, RememberedPosition remembered, QObject *parent = nullptr);

    bool atNewest() const { return m_atNewest; }
    // Pixels between the bottom of the list and the bottom of the view.
    double fromOldest() const { return m_fromOldest; }

private:
    void follow();
    void onValueChanged(int value);

    QScrollBar *m_bar;
    RememberedPosition m_remembered;
    bool m_atNewest;
    double m_fromOldest;
    bool m_adjusting = false;
};

} // namespace tw
