#include "pages/shop/plan_busy_button.h"

#include "ui_support/readable_colour.h"
#include "widgets/busy_spinner.h"
#include "widgets/context.h"
#include "widgets/state_layer.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace tw {

namespace {
constexpr int kRing = 20;
constexpr int kPadding = 20;
} // namespace

PlanBusyButton::PlanBusyButton(const QString &label, int height, QWidget *parent)
    : PaintedButton(QString(), parent)
    , m_height(height)
    , m_ring(new BusySpinner(this, kRing)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setLabel(label);
    sync();
}

void PlanBusyButton::setLabel(const QString &label) {
    m_label = label;
    setAccessibleName(label);
    setToolTip(QString());
    updateGeometry();
    update();
}

void PlanBusyButton::setFill(const std::optional<QColor> &fill) {
    m_fill = fill;
    update();
}

void PlanBusyButton::setBusy(bool busy) {
    m_busy = busy;
    sync();
}

void PlanBusyButton::setAllowed(bool allowed) {
    m_allowed = allowed;
    sync();
}

void PlanBusyButton::sync() {
    // Busy, the button stays enabled and keeps the focus, and refuses
    // presses itself: a disabled button would pass the focus on down the
    // chain, and its scroll area would scroll the page to that control under
    // the pointer.
    setEnabled(m_allowed);
    m_ring->setVisible(m_busy);
    const ColorScheme &scheme = colorScheme(this);
    m_ring->setColor(m_fill ? contentOn(*m_fill) : scheme.onPrimary);
    update();
}

void PlanBusyButton::mousePressEvent(QMouseEvent *event) {
    if (m_busy) {
        event->accept();
        return;
    }
    PaintedButton::mousePressEvent(event);
}

void PlanBusyButton::mouseReleaseEvent(QMouseEvent *event) {
    if (m_busy) {
        event->accept();
        return;
    }
    PaintedButton::mouseReleaseEvent(event);
}

void PlanBusyButton::keyPressEvent(QKeyEvent *event) {
    const int key = event->key();
    if (m_busy && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter ||
                   key == Qt::Key_Select)) {
        event->accept();
        return;
    }
    PaintedButton::keyPressEvent(event);
}

QSize PlanBusyButton::sizeHint() const {
    QFont font = this->font();
    font.setBold(true);
    return {QFontMetrics(font).horizontalAdvance(m_label) + 2 * kPadding, m_height};
}

QSize PlanBusyButton::minimumSizeHint() const {
    return {kRing + 2 * kPadding, m_height};
}

void PlanBusyButton::resizeEvent(QResizeEvent *event) {
    PaintedButton::resizeEvent(event);
    m_ring->move((width() - kRing) / 2, (height() - kRing) / 2);
}

void PlanBusyButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme &scheme = colorScheme(this);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    QColor fill = m_fill.value_or(scheme.primary);
    // A plan's own colour may be too light for white (amber, cyan).
    QColor content = m_fill ? contentOn(*m_fill) : scheme.onPrimary;
    if (!isEnabled() && !m_busy) {
        // Disabled: the usual faded look of a filled button.
        fill = scheme.onSurface;
        fill.setAlphaF(0.12);
        content = scheme.onSurface;
        content.setAlphaF(0.38);
    }
    p.fillPath(shape, fill);
    if (isEnabled()) {
        if (!m_busy)
            paintStateLayer(p, shape, content, *this);
        if (showsFocus())
            paintFocusRing(p, shape, m_fill ? contentOn(*m_fill) : scheme.onSurface);
    }
    if (m_busy)
        return;
    QFont font = this->font();
    font.setBold(true);
    p.setFont(font);
    p.setPen(content);
    p.drawText(rect().adjusted(kPadding / 2, 0, -kPadding / 2, 0), Qt::AlignCenter,
               QFontMetrics(font).elidedText(m_label, Qt::ElideRight, width() - kPadding));
}

} // namespace tw
