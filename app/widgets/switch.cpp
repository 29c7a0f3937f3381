/*
 * Draws the switch and the radio mark, two buttons whose state belongs to their owner. A click
 * leaves the shown state alone and calls the stored callback; the owner answers with setValue() or
 * setSelected(), which change the stored value and Qt's checked state together. The switch also
 * keeps a position from 0 to 1, moved by an animation, from which its painting derives colours,
 * outline and thumb.
 */
#include "widgets/switch.h"

#include "ui_support/color_ext.h"
#include "widgets/context.h"
#include "widgets/kit_accessibility.h"
#include "widgets/motion.h"
#include "widgets/state_layer.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace tw {

namespace {
// Centred in the hinted 60 by 40 this leaves 4 on each side, so the halo of 40 around the thumb
// just fits.
constexpr QSizeF kTrack{52, 32};
constexpr int kSlideMs = 200;
} // namespace

Switch::Switch(bool value, std::function<void(bool)> onChanged, const QString &accessibleName,
               QWidget *parent)
    : PaintedButton(accessibleName, parent)
    , m_value(value)
    , m_position(value ? 1.0 : 0.0)
    , m_onChanged(std::move(onChanged))
    , m_slide(new QVariantAnimation(this)) {
    // Checkable comes first: setChecked() does nothing on a button that is not checkable.
    setCheckable(true);
    setChecked(value);
    m_slide->setDuration(kSlideMs);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_position = v.toDouble();
        update();
    });
    // Connected to clicked, not toggled: setChecked() emits toggled, so a value set by the owner
    // would be reported back as a press.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_onChanged)
            m_onChanged(!m_value);
    });
}

void Switch::setValue(bool value) {
    if (value == m_value)
        return;
    m_value = value;
    setChecked(value);
    const double target = value ? 1.0 : 0.0;
    // Stopped first, so that a slide under way cannot overwrite the position set below. A new
    // slide starts where the thumb stands: turned off at 0.4, it runs from 0.4 to 0.
    m_slide->stop();
    if (reducedMotion() || !isVisible()) {
        m_position = target;
        update();
        return;
    }
    m_slide->setStartValue(m_position);
    m_slide->setEndValue(target);
    m_slide->start();
}

void Switch::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme &scheme = colorScheme(this);
    const bool enabled = isEnabled();
    const QRectF track(QPointF((width() - kTrack.width()) / 2, (height() - kTrack.height()) / 2),
                       kTrack);
    const double t = m_position;
    const QColor offTrack = scheme.surfaceContainerHighest;
    const QColor onTrack = scheme.primary;
    // Blends each channel, alpha included, by the thumb's position. OutCubic does not overshoot,
    // so t stays within 0 to 1 and the channels within the range fromRgbF() accepts.
    auto mix = [t](const QColor &a, const QColor &b) {
        return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                                float(a.greenF() + (b.greenF() - a.greenF()) * t),
                                float(a.blueF() + (b.blueF() - a.blueF()) * t),
                                float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
    };
    QColor trackColor = mix(offTrack, onTrack);
    if (!enabled)
        trackColor = withOpacity(scheme.onSurface, 0.12);
    QPainterPath trackShape;
    trackShape.addRoundedRect(track, track.height() / 2, track.height() / 2);
    painter.fillPath(trackShape, trackColor);
    // The outline fades as the switch turns on: at t = 0.25 it keeps 75 % of its alpha, at 1 it is
    // not drawn.
    if (t < 1.0) {
        QColor outline = enabled ? scheme.outline : withOpacity(scheme.onSurface, 0.12);
        outline.setAlphaF(float(outline.alphaF() * (1.0 - t)));
        painter.setPen(QPen(outline, 2));
        painter.drawPath(QPainterPath(trackShape).translated(0, 0));
        painter.setPen(Qt::NoPen);
    }

    // The thumb grows from 16 (off) to 24 (on), 28 while pressed.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    double diameter = 16 + 8 * t;
    if (isDown())
        diameter = 28;
    // The centre travels 20 between the track's rounded ends. At the hinted size and t = 0.25 it
    // lies at x = 25 left to right and, mirrored, at 35 right to left.
    const double startX = track.left() + track.height() / 2;
    const double endX = track.right() - track.height() / 2;
    const double along = rtl ? 1.0 - t : t;
    const QPointF centre(startX + (endX - startX) * along, track.center().y());
    // The hover and focus layer: a circle of 40 around the thumb.
    QPainterPath halo;
    halo.addEllipse(centre, 20, 20);
    paintStateLayer(painter, halo, m_value ? scheme.primary : scheme.onSurface, *this);
    QColor thumb = mix(scheme.outline, scheme.onPrimary);
    if (!enabled)
        thumb = m_value ? scheme.surface : withOpacity(scheme.onSurface, 0.38);
    painter.setPen(Qt::NoPen);
    painter.setBrush(thumb);
    painter.drawEllipse(centre, diameter / 2, diameter / 2);
    if (showsFocus())
        paintFocusRing(painter, QPainterPath(trackShape), scheme.primary);
}

RadioMark::RadioMark(bool selected, std::function<void()> onPressed, QWidget *parent)
    : PaintedButton(QString(), parent)
    , m_selected(selected)
    , m_onPressed(std::move(onPressed)) {
    setCheckable(true);
    setChecked(selected);
    setAutoExclusive(false);
    setReadAsRadio(this, true);
    // Runs for a press on a mark already selected too, so the callback must bear being called
    // again.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_onPressed)
            m_onPressed();
    });
}

void RadioMark::setSelected(bool selected) {
    if (selected == m_selected)
        return;
    m_selected = selected;
    setChecked(selected);
    update();
}

void RadioMark::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme &scheme = colorScheme(this);
    const QPointF centre = QRectF(rect()).center();
    QPainterPath halo;
    halo.addEllipse(centre, 16, 16);
    paintStateLayer(painter, halo, m_selected ? scheme.primary : scheme.onSurface, *this);
    QColor color = m_selected ? scheme.primary : scheme.onSurfaceVariant;
    if (!isEnabled())
        color = withOpacity(scheme.onSurface, 0.38);
    // With a pen of 2 the ring of radius 9 reaches out to 10 and in to 8, which leaves a gap of 3
    // around the dot.
    painter.setPen(QPen(color, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, 9, 9);
    if (m_selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(centre, 5, 5);
    }
    if (showsFocus())
        paintFocusRing(painter, halo, scheme.primary);
}

} // namespace tw
