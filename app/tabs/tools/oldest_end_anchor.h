#pragma once

// Keeps a newest-first list where the customer left it: the position counts
// from the oldest end (the bottom), so rows arriving at the top do not move
// what is being read, while a list scrolled to the top keeps showing the
// newest rows. The position is written to `remembered` as it changes (0 for
// the top) and read from it when the list opens: 0 opens at the newest rows.

#include <QObject>

class QScrollBar;

namespace tw {

class OldestEndAnchor : public QObject {
    Q_OBJECT
public:
    // `remembered` outlives the list (a process-wide position); may be null.
    OldestEndAnchor(QScrollBar *bar, double *remembered, QObject *parent = nullptr);

    bool atNewest() const { return m_atNewest; }
    // Pixels between the bottom of the list and the bottom of the view.
    double fromOldest() const { return m_fromOldest; }

private:
    void follow();
    void onValueChanged(int value);

    QScrollBar *m_bar;
    double *m_remembered;
    bool m_atNewest;
    double m_fromOldest;
    bool m_adjusting = false;
};

// The process-wide remembered positions of the requests and the logs lists.
double &rememberedRequestsPosition();
double &rememberedLogsPosition();

} // namespace tw
