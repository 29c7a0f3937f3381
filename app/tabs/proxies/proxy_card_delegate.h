#pragma once

// Paints a proxy card into a grid cell (no widget per proxy): the card look,
// the name with its emoji, the type or description, the delay box and the
// pin. A release on the delay box asks for a test, elsewhere for the choice.

#include <QHash>
#include <QStyledItemDelegate>

#include <memory>

namespace tw {

class Measure;

class ProxyCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Each cell is this far from its neighbours (the card is inset by half).
    static constexpr int kSpacing = 8;

    explicit ProxyCardDelegate(QObject *parent = nullptr);
    ~ProxyCardDelegate() override;

    const Measure &measure() const { return *m_measure; }
    void setCellSize(const QSize &size) { m_cellSize = size; }
    QSize cellSize() const { return m_cellSize; }
    // The turn of the spinners of cards under test (0..1).
    void setSpinnerPhase(double phase) { m_spinnerPhase = phase; }

    // Where, in a cell, the card and its delay box lie.
    QRectF cardRect(const QRect &cell) const;
    QRectF delayBoxRect(const QRect &cell, const QModelIndex &index,
                        Qt::LayoutDirection direction) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

signals:
    void chooseRequested(const QModelIndex &index);
    void testRequested(const QModelIndex &index);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    // Draws a card's text, laid out once per text, font, width and line
    // limit and kept: a page repaints its cards at every frame of a spinner
    // while a test runs, and laying out every text anew took most of it.
    void paintText(QPainter &painter, const QRectF &box, const QString &text, const QFont &font,
                   int maxLines, const QColor &color, Qt::LayoutDirection direction,
                   bool emoji) const;

    std::unique_ptr<Measure> m_measure;
    struct LaidOut;
    mutable QHash<QString, std::shared_ptr<const LaidOut>> m_laidOut;
    QSize m_cellSize{160, 80};
    double m_spinnerPhase = 0;
};

} // namespace tw
