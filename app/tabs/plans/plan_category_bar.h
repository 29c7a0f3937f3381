#pragma once

// The plan store's category selector: a rounded bar of three equal segments
// (all, periodic, one-time) with a highlight behind the selected one that
// slides to a newly selected segment (200 ms, ease-out cubic; it jumps under
// reduced motion). Segments are buttons named by their label; Left and Right
// move the selection (mirrored right to left).

#include <QWidget>

class QAbstractButton;

class QVariantAnimation;

namespace tw {

class PlanCategorySegment;

class PlanCategoryBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSlideMs = 200;
    static constexpr int kMaxWideWidth = 400;

    explicit PlanCategoryBar(QWidget *parent = nullptr);

    int selected() const { return m_selected; }
    // Selects without telling (the tab's state drives it).
    void setSelected(int index);
    void setNarrow(bool narrow);
    bool isNarrow() const { return m_narrow; }
    // Where the highlight stands, in segments (0 to 2; fractional mid-slide).
    double highlightPosition() const { return m_position; }
    QVariantAnimation *slide() const { return m_slide; }
    // The segment buttons, for tests and keyboard walks.
    QAbstractButton *segment(int index) const;

    QSize sizeHint() const override;

signals:
    // A segment other than the selected one was chosen.
    void chosen(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void choose(int index);
    void retranslate();
    void place();

    QList<PlanCategorySegment *> m_segments;
    QVariantAnimation *m_slide;
    int m_selected = 0;
    double m_position = 0;
    bool m_narrow = false;
};

} // namespace tw
