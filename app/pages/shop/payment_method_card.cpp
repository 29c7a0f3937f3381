/*
 * Paints a payment channel as one self-drawn button without child widgets. The fee text made in
 * retranslate() decides the layout: sizeHint() and paintEvent() both test whether it is empty, so
 * they agree on one line or two. The channel's image comes from the cache at once or later through
 * its signal, and the generic icon stands in until then. A click only emits the button's signal;
 * the card looks chosen once its owner calls setSelected().
 */
#include "pages/shop/payment_method_card.h"

#include "pages/shop/channel_icon_cache.h"
#include "pages/shop/payment_rules.h"
#include "widgets/context.h"
#include "widgets/icons.h"
#include "widgets/keyboard_focus.h"
#include "widgets/state_layer.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace tw {

PaymentMethodCard::PaymentMethodCard(const PaymentMethod &method, ChannelIconCache *icons,
                                     QWidget *parent)
    : QAbstractButton(parent)
    , m_method(method) {
    setFocusPolicy(Qt::StrongFocus);
    // The chosen look lives in m_selected, not in the button's checked state, so a press cannot
    // toggle it.
    setCheckable(false);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    retranslate();
    // Without a cache or an address there is nothing to wait for, and m_icon stays null, which
    // paintEvent() draws as the generic icon.
    if (!icons || !m_method.icon || m_method.icon->isEmpty())
        return;
    const QString address = *m_method.icon;
    if (const std::optional<QImage> icon = icons->icon(address)) {
        setIcon(*icon);
        return;
    }
    // The signal carries whichever address was fetched, so each card compares it with its own.
    // With the card as context, the connection ends when the card is deleted.
    connect(icons, &ChannelIconCache::fetched, this,
            [this, address](const QString &fetched, const QImage &icon) {
                if (fetched == address)
                    setIcon(icon);
            });
}

void PaymentMethodCard::retranslate() {
    m_fee = payment::hasFeeLine(m_method) ? payment::feeLine(m_method) : QString();
    setAccessibleName(m_method.name);
    setAccessibleDescription(m_fee);
    // The fee line may appear or vanish, which moves the height between 64 and 72, so the layout
    // has to ask again.
    updateGeometry();
    update();
}

void PaymentMethodCard::setSelected(bool selected) {
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void PaymentMethodCard::setIcon(const QImage &icon) {
    m_icon = icon;
    update();
}

QSize PaymentMethodCard::sizeHint() const {
    return {280, m_fee.isEmpty() ? 64 : 72};
}

QSize PaymentMethodCard::minimumSizeHint() const {
    return {160, sizeHint().height()};
}

// Enter clicks at once, on the same path as the mouse. Other keys, Space included, keep the base
// class's handling.
void PaymentMethodCard::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void PaymentMethodCard::changeEvent(QEvent *event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QAbstractButton::changeEvent(event);
}

void PaymentMethodCard::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme &scheme = colorScheme(this);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Half of the 2 pixel border falls outside the path, so the box is drawn in by 1 to keep the
    // border from being clipped.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor tint = scheme.primary;
    // Being chosen wins over hovering: 8% tint when chosen, 4% under the mouse, else none.
    tint.setAlphaF(m_selected ? 0.08 : (underMouse() ? 0.04 : 0.0));
    painter.setBrush(tint);
    painter.setPen(m_selected ? QPen(scheme.primary, 2) : QPen(scheme.outlineVariant, 1));
    painter.drawRoundedRect(box, 12, 12);
    // The kit's ring, inside the border (a chosen card's border is primary
    // too), and only when the keyboard brought the focus.
    if (showsKeyboardFocus(this)) {
        QPainterPath ring;
        ring.addRoundedRect(box.adjusted(3, 3, -3, -3), 9, 9);
        paintFocusRing(painter, ring, scheme.primary);
    }

    const int pad = 16;
    const QRectF icon(rtl ? width() - pad - kIconSide : pad, (height() - kIconSide) / 2.0,
                      kIconSide, kIconSide);
    if (!m_icon.isNull()) {
        // Fits the image into the 32 pixel square without distorting it: 64 by 32 becomes 32 by
        // 16, centred, and a 16 by 16 image is enlarged to 32 by 32.
        QSizeF drawn = QSizeF(m_icon.size()).scaled(icon.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(), drawn);
        target.moveCenter(icon.center());
        painter.drawImage(target, m_icon);
    } else {
        paintIcon(painter, icon, u"payment", scheme.primary, kIconSide);
    }
    // Room for the 24 pixel check mark and a 12 pixel gap. On a card 300 wide the text starts at
    // 60 and has 224 pixels, or 188 when chosen; right to left, it then starts at 52.
    const double check = m_selected ? 24 + 12 : 0;
    const double textStart = pad + kIconSide + 12;
    const double textWidth = width() - textStart - pad - check;
    QRectF text(rtl ? pad + check : textStart, 0, textWidth, height());
    // The painter mirrors the alignment itself in right-to-left layouts.
    const Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    QFont nameFont = font();
    nameFont.setBold(true);
    const QFontMetricsF nameMetrics(nameFont);
    const QString name = nameMetrics.elidedText(m_method.name, Qt::ElideRight, textWidth);
    if (m_fee.isEmpty()) {
        painter.setFont(nameFont);
        painter.setPen(scheme.onSurface);
        painter.drawText(text, align, name);
    } else {
        QFont small = font();
        // pixelSize() is -1 for a font set in points, and 12 is used then. Otherwise the fee is 2
        // pixels smaller than the name but never below 10: 14 gives 12, 11 gives 10.
        small.setPixelSize(qMax(10, font().pixelSize() > 0 ? font().pixelSize() - 2 : 12));
        const QFontMetricsF smallMetrics(small);
        // Both lines are centred as one block: heights of 20 and 16 with the gap of 2 make 38, so
        // on a card 72 high the block starts at 17.
        const double total = nameMetrics.height() + 2 + smallMetrics.height();
        const double top = (height() - total) / 2;
        painter.setFont(nameFont);
        painter.setPen(scheme.onSurface);
        painter.drawText(QRectF(text.left(), top, textWidth, nameMetrics.height()), align, name);
        painter.setFont(small);
        painter.setPen(scheme.onSurfaceVariant);
        painter.drawText(
            QRectF(text.left(), top + nameMetrics.height() + 2, textWidth, smallMetrics.height()),
            align, smallMetrics.elidedText(m_fee, Qt::ElideRight, textWidth));
    }
    if (m_selected) {
        const QRectF mark(rtl ? pad : width() - pad - 24, (height() - 24) / 2.0, 24, 24);
        paintIcon(painter, mark, u"check_circle", scheme.primary, 24);
    }
}

} // namespace tw
