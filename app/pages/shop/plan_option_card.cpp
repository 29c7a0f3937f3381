/*
 * Paints one price option as a rounded, checkable card. setFace stores what to show and schedules
 * a repaint; paintEvent then draws from that stored face alone, going down line by line with a
 * running y. The spinner is a child widget that draws itself, but paintEvent moves it, because its
 * place depends on the label's width. Positions are computed left to right and mirrored for
 * right-to-left layouts.
 */
#include "pages/shop/plan_option_card.h"

#include "widgets/busy_spinner.h"
#include "widgets/context.h"
#include "widgets/icons.h"
#include "widgets/state_layer.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace tw {

namespace {
// The side padding; above and below it is 4 less, so 8.
constexpr int kPad = 12;
// Also the least height of the title line, so that an icon never reaches into the line below.
constexpr int kIcon = 16;
} // namespace

PlanOptionCard::PlanOptionCard(QWidget *parent)
    : PaintedButton(QString(), parent)
    , m_spinner(new BusySpinner(this, 14)) {
    // The checked state mirrors the face for the button's own interface; the painting looks at the
    // face's selected flag instead.
    setCheckable(true);
    m_spinner->hide();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Replaces the whole face, so fields the caller leaves unset fall back to their defaults rather
// than keep old values.
void PlanOptionCard::setFace(const Face &face) {
    m_face = face;
    setChecked(face.selected);
    // The spoken price has three forms: the verifying text while loading, the plain price, or the
    // discounted one with the original after it, as in "8.00 (10.00)".
    const QString price = face.loading ? verifyingText()
                          : face.discounted.isEmpty()
                              ? face.price
                              : face.discounted + QStringLiteral(" (") + face.price + u')';
    setAccessibleName(face.label + u' ' + price);
    setToolTip(QString());
    // The reset option is not chosen while its eligibility is being checked.
    setEnabled(!face.loading);
    m_spinner->setVisible(face.loading);
    update();
}

void PlanOptionCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme &scheme = colorScheme(this);
    const TextTheme &text = textTheme(this);
    QPainterPath shape;
    // The inset of 1 leaves room for the outline: half of the widest pen, 0.75, falls outside the
    // path and would otherwise be clipped.
    shape.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    p.fillPath(shape, m_face.selected ? scheme.primaryContainer : scheme.surfaceContainerLow);
    QColor border = m_face.reset ? scheme.secondary : scheme.outlineVariant;
    p.setPen(QPen(border, m_face.reset || m_face.selected ? 1.5 : 1));
    p.drawPath(shape);
    const QColor onCard = m_face.selected ? scheme.onPrimaryContainer : scheme.onSurface;
    // A loading card is disabled and so shows no response to the pointer.
    if (isEnabled())
        paintStateLayer(p, shape, onCard, *this);
    if (showsFocus())
        paintFocusRing(p, shape, scheme.primary);

    const Qt::Alignment start = Qt::AlignLeading | Qt::AlignVCenter;
    const QRect inner = rect().adjusted(kPad, kPad - 4, -kPad, -(kPad - 4));
    int y = inner.top();

    // Title line: label, check mark, the reset option's spinner or refresh icon.
    QFont titleFont = text.titleSmall.font;
    titleFont.setBold(true);
    const QFontMetrics titleMetrics(titleFont);
    const int titleH = std::max(titleMetrics.height(), kIcon);
    p.setFont(titleFont);
    p.setPen(onCard);
    // Keeps room for two icons, 2 * (16 + 4) = 40, whether or not they are drawn. On a card 195
    // wide the inner width is 171, so the label gets at most 131 and is elided beyond that.
    const int labelW =
        std::min(titleMetrics.horizontalAdvance(m_face.label) + 2, inner.width() - 2 * (kIcon + 4));
    const QRect labelRect =
        QStyle::visualRect(layoutDirection(), inner, QRect(inner.left(), y, labelW, titleH));
    p.drawText(labelRect, start,
               titleMetrics.elidedText(m_face.label, Qt::ElideRight, labelRect.width()));
    // x stays in left-to-right terms and iconRect mirrors it. The check mark moves it on by 20, so
    // a selected reset card shows both icons side by side.
    int x = inner.left() + labelW + 4;
    const auto iconRect = [&](int at) {
        return QStyle::visualRect(layoutDirection(), inner,
                                  QRect(at, y + (titleH - kIcon) / 2, kIcon, kIcon));
    };
    if (m_face.selected) {
        paintIcon(p, iconRect(x), u"check_circle", scheme.primary, kIcon);
        x += kIcon + 4;
    }
    if (m_face.reset) {
        const QRect r = iconRect(x);
        if (m_face.loading)
            m_spinner->move(r.topLeft());
        else
            paintIcon(p, r, u"refresh", scheme.secondary, kIcon);
    }
    y += titleH + 2;

    QFont small = text.bodySmall.font;
    const QFontMetrics smallMetrics(small);
    QColor muted = onCard;
    muted.setAlphaF(0.7);
    if (m_face.reset) {
        p.setFont(small);
        p.setPen(muted);
        // This box spans the full inner width, so it needs no mirroring; the leading alignment
        // alone puts the text at the right edge.
        p.drawText(QRect(inner.left(), y, inner.width(), smallMetrics.height()), start,
                   m_face.loading ? checkingCaption() : resetCaption());
        y += smallMetrics.height() + 2;
    }

    const QRect priceArea(inner.left(), y, inner.width(), inner.bottom() - y);
    // No price is drawn until the check is over.
    if (m_face.loading) {
        p.setFont(text.bodyMedium.font);
        p.setPen(muted);
        p.drawText(priceArea, Qt::AlignCenter, verifyingText());
        return;
    }
    QFont priceFont = text.titleMedium.font;
    priceFont.setBold(true);
    const QFontMetrics priceMetrics(priceFont);
    const QString main = m_face.discounted.isEmpty() ? m_face.price : m_face.discounted;
    const int mainW = priceMetrics.horizontalAdvance(main) + 2;
    p.setFont(priceFont);
    p.setPen(m_face.selected ? onCard : scheme.primary);
    p.drawText(QStyle::visualRect(layoutDirection(), inner,
                                  QRect(inner.left(), y, mainW, priceMetrics.height())),
               start, main);
    p.setFont(small);
    p.setPen(muted);
    if (m_face.discounted.isEmpty()) {
        // The hint beside the price, on its baseline; on a narrow card where
        // it would be cut there, on its own line under the price.
        const int besideW = inner.width() - mainW - 6;
        // The hint moves down only if it is too wide and a line is free; otherwise it stays beside
        // the price and is elided. With y at 30 and lines of 24 and 16 it would end at 70: a card
        // 97 high (inner bottom 88) has the room, one 72 high (63) does not. The + 1 is there
        // because bottom() is the last pixel row inside.
        if (smallMetrics.horizontalAdvance(m_face.perMonth) > besideW &&
            y + priceMetrics.height() + smallMetrics.height() <= inner.bottom() + 1) {
            const QRect below(inner.left(), y + priceMetrics.height(), inner.width(),
                              smallMetrics.height());
            p.drawText(QStyle::visualRect(layoutDirection(), inner, below), start,
                       smallMetrics.elidedText(m_face.perMonth, Qt::ElideRight, below.width()));
            return;
        }
        const QRect hint(inner.left() + mainW + 6, y, besideW, priceMetrics.height());
        const QRect r = QStyle::visualRect(layoutDirection(), inner, hint);
        // Both texts start at the top, so the smaller one is lowered by the difference in ascent:
        // 18 against 12 moves it down 6.
        p.drawText(r.adjusted(0, priceMetrics.ascent() - smallMetrics.ascent(), 0, 0),
                   Qt::AlignLeading | Qt::AlignTop,
                   smallMetrics.elidedText(m_face.perMonth, Qt::ElideRight, r.width()));
        return;
    }
    // With a discount the original price always takes a second line, struck out, and the hint
    // follows it there in the width that is left.
    y += priceMetrics.height();
    QFont struck = small;
    struck.setStrikeOut(true);
    const QFontMetrics struckMetrics(struck);
    const int struckW = struckMetrics.horizontalAdvance(m_face.price) + 2;
    p.setFont(struck);
    p.drawText(QStyle::visualRect(layoutDirection(), inner,
                                  QRect(inner.left(), y, struckW, smallMetrics.height())),
               start, m_face.price);
    p.setFont(small);
    const QRect hint = QStyle::visualRect(
        layoutDirection(), inner,
        QRect(inner.left() + struckW + 6, y, inner.width() - struckW - 6, smallMetrics.height()));
    p.drawText(hint, start, smallMetrics.elidedText(m_face.perMonth, Qt::ElideRight, hint.width()));
}

} // namespace tw
