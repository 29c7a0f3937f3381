#pragma once

// The profiles' sort sheet: the profiles as cards, each moved by the drag
// handle at its end (or Alt+Up and Alt+Down on the current row), over a
// Confirm button. The sheet works on its own copy; only Confirm hands the
// new order on.

#include "models/profile.h"

#include <QListView>

#include <functional>

namespace tw {

class ProfilesOrderModel;

class ReorderableProfiles : public QListView {
    Q_OBJECT
public:
    explicit ReorderableProfiles(const QList<Profile> &profiles, QWidget *parent = nullptr);

    QList<Profile> profiles() const;
    // The drop of a row taken at `from` in the gap before row `to` (the row
    // count for the end).
    void moveRow(int from, int to);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QRect handleRect(const QRect &row) const;
    int gapAt(const QPoint &position) const;

    ProfilesOrderModel *m_model;
    int m_dragRow = -1;
    int m_dropGap = -1;
    QPoint m_dragPosition;
};

// The sheet's body: the list (400 high) and Confirm, which closes the sheet
// and then calls `onConfirm` with the new order.
QWidget *makeProfilesSortSheet(const QList<Profile> &profiles,
                               std::function<void(const QList<Profile> &)> onConfirm);

} // namespace tw
