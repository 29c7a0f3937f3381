#include "pages/shop/plan_busy_button.h"

#include "ui_support/readable_colour.h"
#include "widgets/busy_spinner.h"
#include "widgets/button_busy.h"
#include "widgets/context.h"
#include "widgets/state_layer.h"

#include <QPainter>
#include <QPainterPath>

namespace tw {

namespace {
constexpr int kRing = ButtonBusy::kSpinnerSize;
constexpr int kPadding = 20;
} // namespace

PlanBusyButton::PlanBusyButton(const QString &label, int height, QWidget *parent)
    : PaintedButton(QString(), parent)
    , m_height(height) {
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
    ButtonBusy::of(this)->setBusy(busy);
    sync();
}

bool PlanBusyButton::isBusy() const {
    return ButtonBusy::isBusy(this);
}

void PlanBusyButton::setAllowed(bool allowed) {
    m_allowed = allowed;
    sync();
}

void PlanBusyButton::sync() {
    // Busy, the button stays enabled and keeps the focus (the kit's busy
    // state refuses the presses): a disabled button would pass the focus on
    // down the chain, and its scroll area would scroll the page to that
    // control under the pointer.
    setEnabled(m_allowed);
    const ColorScheme &scheme = colorScheme(this);
    ButtonBusy::of(this)->spinner()->setColor(m_fill ? contentOn(*m_fill) : scheme.onPrimary);
    update();
}

QSize PlanBusyButton::sizeHint() const {
    QFont font = this->font();
    font.setBold(true);
    return {QFontMetrics(font).horizontalAdvance(m_label) + 2 * kPadding, m_height};
}

QSize PlanBusyButton::minimumSizeHint() const {
    return {kRing + 2 * kPadding, m_height};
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
    const bool busy = isBusy();
    if (!isEnabled() && !busy) {
        // Disabled: the usual faded look of a filled button.
        fill = scheme.onSurface;
        fill.setAlphaF(0.12);
        content = scheme.onSurface;
        content.setAlphaF(0.38);
    }
    p.fillPath(shape, fill);
    if (isEnabled()) {
        if (!busy)
            paintStateLayer(p, shape, content, *this);
        if (showsFocus())
            paintFocusRing(p, shape, m_fill ? contentOn(*m_fill) : scheme.onSurface);
    }
    if (busy)
        return;
    QFont font = this->font();
    font.setBold(true);
    p.setFont(font);
    p.setPen(content);
    p.drawText(rect().adjusted(kPadding / 2, 0, -kPadding / 2, 0), Qt::AlignCenter,
               QFontMetrics(font).elidedText(m_label, Qt::ElideRight, width() - kPadding));
}

} // namespace tw
