/*
 * Paints a thin track with moving bars whose positions come from a looping animation. The loop
 * runs only while the widget is shown, and each new value asks for a repaint. Painting reads the
 * loop's current value and keeps no other state.
 */
#include "widgets/linear_progress.h"

#include "widgets/context.h"
#include "widgets/curves.h"
#include "widgets/motion.h"

#include <QPainter>
#include <QVariantAnimation>

namespace tw {

LinearProgress::LinearProgress(QWidget *parent)
    : QWidget(parent)
    , m_loop(new QVariantAnimation(this)) {
    m_loop->setStartValue(0.0);
    m_loop->setEndValue(1.0);
    m_loop->setDuration(1800);
    m_loop->setLoopCount(-1);
    connect(m_loop, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(4);
}

void LinearProgress::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (!reducedMotion())
        m_loop->start();
}

void LinearProgress::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    m_loop->stop();
}

void LinearProgress::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const ColorScheme &scheme = colorScheme(this);
    QColor track = scheme.primary;
    track.setAlphaF(0.15f);
    painter.fillRect(rect(), track);
    const double w = width();
    auto bar = [&](double head, double tail) {
        QRectF r(tail * w, 0, (head - tail) * w, height());
        // Mirrors the bar for right-to-left layouts: at width 200, a bar from 0 to 80 moves to 120
        // to 200.
        if (layoutDirection() == Qt::RightToLeft)
            r.moveLeft(w - r.right());
        painter.fillRect(r, scheme.primary);
    };
    if (reducedMotion()) {
        bar(0.4, 0.0);
        return;
    }
    // The two sweeps of the indeterminate pattern, in fractions of the loop.
    static const QEasingCurve headCurve = cubicCurve(0.2, 0.0, 0.8, 1.0);
    static const QEasingCurve tailCurve = cubicCurve(0.4, 0.0, 1.0, 1.0);
    // Turns the loop's 0 to 1 into milliseconds, so 0.5 gives 900; the factor must equal the
    // loop's duration, or the sweeps would no longer fit it.
    const double t = m_loop->currentValue().toDouble() * 1800.0;
    bar(interval(t, 0, 750, headCurve) * 1.0, interval(t, 333, 1083, tailCurve));
    bar(interval(t, 1000, 1567, headCurve), interval(t, 1267, 1800, tailCurve));
}

} // namespace tw
