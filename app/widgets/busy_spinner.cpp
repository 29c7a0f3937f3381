/*
 * A looping animation writes its value into m_angle and asks for a repaint, and painting draws the
 * arc from that angle. The show and hide events start and stop the animation, so a hidden spinner
 * asks for no frames. The diameter reaches the widget as a fixed size taken from sizeHint().
 */
#include "widgets/busy_spinner.h"

#include "l10n/app_localizations.h"
#include "widgets/context.h"
#include "widgets/motion.h"

#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

namespace tw {

BusySpinner::BusySpinner(QWidget *parent, int size)
    : QWidget(parent)
    , m_size(size)
    , m_turn(new QVariantAnimation(this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(appLocalizations().loading());
    setFixedSize(sizeHint());
    m_turn->setStartValue(0.0);
    m_turn->setEndValue(360.0);
    m_turn->setDuration(kTurnMs);
    m_turn->setLoopCount(-1);
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_angle = value.toDouble();
        update();
    });
}

void BusySpinner::setColor(const std::optional<QColor> &color) {
    if (m_color == color)
        return;
    m_color = color;
    update();
}

void BusySpinner::setDiameter(int size) {
    m_size = size;
    setFixedSize(sizeHint());
    update();
}

bool BusySpinner::isTurning() const {
    return m_turn->state() == QAbstractAnimation::Running;
}

QSize BusySpinner::sizeHint() const {
    return {m_size, m_size};
}

void BusySpinner::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (!reducedMotion())
        m_turn->start();
}

void BusySpinner::hideEvent(QHideEvent *event) {
    m_turn->stop();
    QWidget::hideEvent(event);
}

void BusySpinner::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A ninth of the diameter, but at least 2: a size of 36 gives 4, while 16 would give about 1.8
    // and so gets 2.
    const double stroke = std::max(2.0, m_size / 9.0);
    // The pen straddles its path, so the box shrinks by half a stroke on each side. At 36 the path
    // runs from 2 to 34, and the stroke's outer edge just meets the widget's.
    const QRectF box = QRectF(rect()).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    QPen pen(m_color.value_or(colorScheme(this).primary), stroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // Three quarters of a turn, starting where the animation has got to
    // (Qt counts sixteenths of a degree, anticlockwise).
    painter.drawArc(box, int(-m_angle * 16), int(-270 * 16));
}

} // namespace tw
