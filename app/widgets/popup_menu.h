#pragma once

// The usual popup: a card (surface container, rounded 12) with one row per
// action, a divider between rows. A row shows the item's icon (18 unless it
// gives a size) and its label, in the error colour for danger items, else in
// on-surface-variant. A press (or Enter or Space) closes the popup, then runs
// the action; Up and Down move between the rows.

#include "models/common_records.h"
#include "widgets/painted_button.h"

#include <QWidget>

namespace tw {

class PopupMenuRow : public PaintedButton {
    Q_OBJECT
public:
    PopupMenuRow(const ActionItemData &item, QWidget *parent = nullptr);

    const ActionItemData &item() const { return m_item; }
    // The colour of its icon and label.
    QColor contentColor() const;
    int iconSize() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    ActionItemData m_item;
};

class CommonPopupMenu : public QWidget {
    Q_OBJECT
public:
    explicit CommonPopupMenu(const QList<ActionItemData> &items, QWidget *parent = nullptr);

    QList<PopupMenuRow *> rows() const { return m_rows; }
    QList<QWidget *> dividers() const { return m_dividers; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<PopupMenuRow *> m_rows;
    QList<QWidget *> m_dividers;
};

} // namespace tw
