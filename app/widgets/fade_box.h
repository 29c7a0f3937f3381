#pragma once

// Animated wrappers that swap their child with a transition:
// - FadeBox: fade-through in 300 ms (the old child fades out in the first
//   30 %, then the new one fades in while growing from 92 %);
// - FadeScaleBox: fade-and-scale in 300 ms (the new child fades in quickly
//   while growing from 80 %; the old one fades out);
// - FadeScaleEnterBox: a one-time 300 ms fade-and-scale entry when first shown.
// While a transition runs they paint snapshots of the children (device pixel
// ratio kept); then the live child shows again. The boxes do not own the
// children they show: an old child is hidden when its transition ends and
// handed back through released().

#include "widgets/value_animator.h"

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

namespace tw {

class FadeSwitcher : public QWidget {
    Q_OBJECT
public:
    enum class Pattern { fadeThrough, fadeScale };
    static constexpr std::chrono::milliseconds kDuration{300};

    FadeSwitcher(Pattern pattern, Qt::Alignment alignment, QWidget *parent = nullptr);
    ~FadeSwitcher() override;

    // Shows `child` (none: an empty box). The same child again changes
    // nothing.
    void setChild(QWidget *child);
    QWidget *child() const { return m_current; }
    bool isTransitioning() const { return !m_layers.isEmpty(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Opacity and scale of a layer at animation value `value`; `incoming`
    // tells which side of the swap it is on. For tests.
    struct Look {
        double opacity = 1;
        double scale = 1;
    };
    static Look look(Pattern pattern, bool incoming, double value, AnimationStatus status);

signals:
    void released(QWidget *child);
    // The transition has ended and the live child shows.
    void settled();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Layer {
        QPointer<QWidget> widget;
        QPixmap snapshot;
        QRect geometry;
        ValueAnimator *animation = nullptr;
        bool incoming = true;
    };
    QRect geometryFor(QWidget *child) const;
    void layoutChildren();
    void finishLayer(ValueAnimator *animation);
    void dropLayer(const Layer &layer);
    void dropAllLayers();
    void release(QWidget *widget);

    Pattern m_pattern;
    Qt::Alignment m_alignment;
    QPointer<QWidget> m_current;
    QList<Layer> m_layers; // oldest first; the incoming layer last
};

class FadeBox : public FadeSwitcher {
    Q_OBJECT
public:
    explicit FadeBox(QWidget *parent = nullptr)
        : FadeSwitcher(Pattern::fadeThrough, Qt::AlignLeft | Qt::AlignVCenter, parent) {}
};

class FadeScaleBox : public FadeSwitcher {
    Q_OBJECT
public:
    explicit FadeScaleBox(QWidget *parent = nullptr)
        : FadeSwitcher(Pattern::fadeScale, Qt::AlignRight | Qt::AlignBottom, parent) {}
};

// Plays its entry once per box: opacity rises to 1 over the first 30 % of the
// eased time, the scale grows from 0.7 to 1 with a decelerating curve.
class FadeScaleEnterBox : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDuration{300};

    explicit FadeScaleEnterBox(QWidget *child, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }
    ValueAnimator *animation() const { return m_animation; }

    // Opacity and scale at controller value `t`. For tests.
    static double opacityAt(double t);
    static double scaleAt(double t);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<QWidget> m_child;
    ValueAnimator *m_animation;
    QPixmap m_snapshot;
    bool m_started = false;
};

// Draws a snapshot into `target` at the opacity, scaled about the target's
// centre.
void paintSnapshot(QPainter &painter, const QPixmap &snapshot, const QRectF &target, double opacity,
                   double scale);

} // namespace tw
