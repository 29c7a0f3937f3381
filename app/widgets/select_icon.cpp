/*
 * Paints a disc with a check mark and fades the disc between theme colours. Theme, parent and
 * palette changes all go through follow(), which compares the wanted colour with m_fill and either
 * jumps or starts the fade. The fade writes m_fill step by step, and painting reads nothing else
 * for the disc.
 */
#include "widgets/select_icon.h"

#include "widgets/context.h"
#include "widgets/icons.h"
#include "widgets/motion.h"
#include "widgets/theme.h"

#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace tw {

SelectIcon::SelectIcon(QWidget *parent)
    : QWidget(parent)
    , m_fade(new QVariantAnimation(this)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_fade->setDuration(200);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_fill = value.value<QColor>();
        update();
    });
    connect(&theme(), &Theme::changed, this, &SelectIcon::follow);
    // Starts on the right colour, so the first paint needs no fade.
    m_fill = target();
}

QColor SelectIcon::target() const {
    const ColorScheme &scheme = colorScheme(this);
    // A scheme without an inverse primary falls back to onPrimary.
    return scheme.inversePrimary.isValid() ? scheme.inversePrimary : scheme.onPrimary;
}

void SelectIcon::follow() {
    const QColor next = target();
    // While a fade runs, m_fill may equal the new target only in passing, so an equal colour ends
    // the matter only when the fade is at rest.
    if (next == m_fill && m_fade->state() != QAbstractAnimation::Running)
        return;
    m_fade->stop();
    if (reducedMotion() || !isVisible()) {
        m_fill = next;
        update();
        return;
    }
    // Starting from the colour now shown lets an interrupted fade turn without a jump.
    m_fade->setStartValue(m_fill);
    m_fade->setEndValue(next);
    m_fade->start();
}

void SelectIcon::changeEvent(QEvent *event) {
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::PaletteChange)
        follow();
    QWidget::changeEvent(event);
}

void SelectIcon::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(QRectF(rect()).center() - QPointF(12, 12), QSizeF(24, 24));
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_fill);
    painter.drawEllipse(circle);
    // 4 off each side of 24 leaves the 16 of the icon.
    paintIcon(painter, circle.adjusted(4, 4, -4, -4), u"check", colorScheme(this).primary, 16);
}

} // namespace tw
