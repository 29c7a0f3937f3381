/*
 * Draws each proxy as a card inside its view cell and turns a click on the card into a request to
 * choose the proxy or test its delay. Painting and hit testing share one geometry: cardRect insets
 * the cell, linesFor stacks the text rows, and delayBoxRect places the delay, so a change to any
 * of them moves the picture and the click target together. Row data comes from ProxyGroupModel,
 * and delayLook decides how a delay appears and whether it can be tested. Prepared text layouts
 * are kept in m_laidOut between paints. Clicks only emit signals; the delegate changes no proxy
 * itself.
 */
#include "tabs/proxies/proxy_card_delegate.h"

#include "tabs/proxies/proxy_card_look.h"
#include "tabs/proxies/proxy_group_model.h"
#include "ui_support/color_ext.h"
#include "ui_support/measure.h"
#include "widgets/card.h"
#include "widgets/context.h"
#include "widgets/emoji_text.h"
#include "widgets/icons.h"
#include "widgets/keyboard_focus.h"
#include "widgets/text_block.h"
#include "widgets/theme.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <cmath>

namespace tw {

namespace {

constexpr double kPadding = 12;

struct CardLines {
    double m, s, l;
    double nameHeight;
    double top; // of the name box, inside the card
};

// Stacks the name, a gap of 8, the small row and, for expand, a gap of 6 and the label row, then
// centres the stack in the card. With heights 20, 16 and 16 an expand card needs 40 + 8 + 16 + 6 +
// 16 = 86, so a card 110 high starts its name 12 below its top. The 8 and 6 are repeated in
// delayBoxRect and paint and must change with them.
CardLines linesFor(const Measure &measure, ProxyCardType type, const QRectF &card) {
    CardLines lines{measure.bodyMediumHeight(), measure.bodySmallHeight(),
                    measure.labelSmallHeight(), 0, 0};
    // Two lines are reserved even when the name fills one, so the rows below sit at the same
    // height on all cards of a type.
    lines.nameHeight = type == ProxyCardType::min ? lines.m : 2 * lines.m;
    double content = lines.nameHeight + 8 + lines.s;
    if (type == ProxyCardType::expand)
        content += 6 + lines.l;
    // Content taller than the card starts at the card's top instead of above it; the overflow is
    // then cut at the bottom by the clip in paint.
    lines.top = card.top() + std::max(0.0, (card.height() - content) / 2);
    return lines;
}

const ColorScheme &schemeOf(const QStyleOptionViewItem &option) {
    return option.widget ? colorScheme(option.widget) : theme().colorScheme();
}

const TextTheme &textsOf(const QStyleOptionViewItem &option) {
    return option.widget ? textTheme(option.widget) : theme().textTheme();
}

void paintSpinner(QPainter &painter, const QRectF &box, const QColor &color, double phase) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
    // The inset keeps the 2 px pen, which straddles the arc, inside the box.
    const QRectF ring = box.adjusted(2, 2, -2, -2);
    // Qt counts arc angles in sixteenths of a degree, counterclockwise, so the minus sign turns
    // the spinner clockwise as the phase grows: 0.25 gives -1440, a quarter turn.
    const int start = int(-phase * 360 * 16);
    painter.drawArc(ring, start, 270 * 16);
    painter.restore();
}

} // namespace

// The block and the layout prepared from it stay together because painting needs both.
struct ProxyCardDelegate::LaidOut {
    TextBlock block;
    TextBlock::Prepared prepared;
};

void ProxyCardDelegate::paintText(QPainter &painter, const QRectF &box, const QString &text,
                                  const QFont &font, int maxLines, const QColor &color,
                                  Qt::LayoutDirection direction, bool emoji) const {
    // The key holds whatever changes the layout: text, font, width, line limit, direction and
    // emoji handling. The width counts in sixteenths of a pixel, so 150.5 becomes 2408. Colour is
    // left out because it is passed at paint time, so one layout serves every colour.
    const QString key = text + QChar(0x1f) + font.key() + QChar(0x1f) +
                        QString::number(std::lround(box.width() * 16)) + QChar(0x1f) +
                        QString::number(maxLines) + (direction == Qt::RightToLeft ? u'r' : u'l') +
                        (emoji ? u'e' : u'p');
    std::shared_ptr<const LaidOut> laidOut = m_laidOut.value(key);
    if (!laidOut) {
        auto made = std::make_shared<LaidOut>();
        made->block.setFont(font);
        made->block.setDirection(direction);
        made->block.setMaxLines(maxLines);
        made->block.setOverflow(TextOverflow::ellipsis);
        if (emoji)
            setEmojiText(made->block, text);
        else
            made->block.setText(text);
        made->prepared = made->block.prepare(box.width());
        // A few screens of cards; past that the kept texts start again.
        constexpr qsizetype kLaidOutTexts = 1024;
        // Emptying the whole cache bounds its size without tracking use; texts still on screen are
        // laid out again at their next paint.
        if (m_laidOut.size() >= kLaidOutTexts)
            m_laidOut.clear();
        m_laidOut.insert(key, made);
        laidOut = made;
    }
    laidOut->block.paint(painter, box, color, laidOut->prepared);
}

ProxyCardDelegate::ProxyCardDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
    , m_measure(std::make_unique<Measure>(theme().textTheme())) {}

// Defined here, where Measure is a complete type, as its unique_ptr needs for deletion.
ProxyCardDelegate::~ProxyCardDelegate() = default;

// Half the spacing comes off each side, so two neighbouring cards end up a full kSpacing apart.
QRectF ProxyCardDelegate::cardRect(const QRect &cell) const {
    const double half = kSpacing / 2.0;
    return QRectF(cell).adjusted(half, half, -half, -half);
}

// Used by both paint and editorEvent, so the clickable area is the one drawn. With another kind of
// model it falls back to the expand layout and no delay.
QRectF ProxyCardDelegate::delayBoxRect(const QRect &cell, const QModelIndex &index,
                                       Qt::LayoutDirection direction) const {
    const auto *model = qobject_cast<const ProxyGroupModel *>(index.model());
    const ProxyCardType type = model ? model->cardType() : ProxyCardType::expand;
    const QRectF card = cardRect(cell);
    const CardLines lines = linesFor(*m_measure, type, card);
    const double rowTop = lines.top + lines.nameHeight + 8;
    const DelayLook look = delayLook(model ? model->delayAt(index.row()) : std::nullopt);
    // An icon or spinner gets a square as high as the label row; text gets its advance rounded up
    // plus 2, so 38.3 becomes 41. Either is capped at the card's inner width.
    double width = lines.l;
    if (look.kind == DelayLook::Kind::text) {
        const QFontMetricsF metrics(m_measure->textTheme().labelSmall.font);
        width = std::ceil(metrics.horizontalAdvance(look.text)) + 2;
    }
    const bool rtl = direction == Qt::RightToLeft;
    const double inner = card.width() - 2 * kPadding;
    width = std::min(width, inner);
    // Expand gives the delay a row of its own under the description, at the start edge; the other
    // types put it at the end of the type row.
    if (type == ProxyCardType::expand) {
        const double top = rowTop + lines.s + 6;
        const double x = rtl ? card.right() - kPadding - width : card.left() + kPadding;
        return {x, top, width, lines.l};
    }
    // The delay box ends the type row, centred in it.
    const double top = rowTop + (lines.s - lines.l) / 2;
    const double x = rtl ? card.left() + kPadding : card.right() - kPadding - width;
    return {x, top, width, lines.l};
}

void ProxyCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const {
    const auto *model = qobject_cast<const ProxyGroupModel *>(index.model());
    if (!model)
        return;
    const ColorScheme &scheme = schemeOf(option);
    const TextTheme &texts = textsOf(option);
    const Qt::LayoutDirection direction = option.direction;
    const bool rtl = direction == Qt::RightToLeft;
    const ProxyCardType type = model->cardType();
    const QRectF card = cardRect(option.rect);
    const bool selected = index.data(ProxyGroupModel::SelectedRole).toBool();

    CardStates states;
    states.hovered = option.state.testFlag(QStyle::State_MouseOver);
    // The view marks its current cell as focused, so the card shows focus only while the view
    // itself holds it and keyboard focus is to be shown.
    states.focused = option.state.testFlag(QStyle::State_HasFocus) && option.widget &&
                     option.widget->hasFocus() && showsKeyboardFocus(option.widget);
    paintCardShape(*painter, card, scheme, states, selected);

    const CardLines lines = linesFor(*m_measure, type, card);
    const double left = card.left() + kPadding;
    const double inner = card.width() - 2 * kPadding;
    const QColor onSurface = scheme.onSurface;
    painter->save();
    painter->setClipRect(card);

    const QString name = index.data(ProxyGroupModel::NameRole).toString();
    paintText(*painter, QRectF(left, lines.top, inner, lines.nameHeight), name,
              texts.bodyMedium.font, type == ProxyCardType::min ? 1 : 2, onSurface, direction,
              true);

    const double rowTop = lines.top + lines.nameHeight + 8;
    const QRectF delayBox = delayBoxRect(option.rect, index, direction);
    const QColor soft = toLight(onSurface);
    if (type == ProxyCardType::expand) {
        paintText(*painter, QRectF(left, rowTop, inner, lines.s),
                  index.data(ProxyGroupModel::DescriptionRole).toString(), texts.bodySmall.font, 1,
                  soft, direction, true);
    } else {
        // The type gets what the delay box and a gap of 8 leave over: 176 inside with a delay of
        // 41 leaves 127. It drops to 0 when a long delay takes the whole row.
        const double typeWidth = std::max(0.0, inner - delayBox.width() - 8);
        const double x = rtl ? card.right() - kPadding - typeWidth : left;
        paintText(*painter, QRectF(x, rowTop, typeWidth, lines.s),
                  index.data(ProxyGroupModel::TypeRole).toString(), texts.bodySmall.font, 1, soft,
                  direction, false);
    }

    const DelayLook look = delayLook(model->delayAt(index.row()));
    switch (look.kind) {
    case DelayLook::Kind::bolt:
        paintIcon(*painter, delayBox, u"bolt", scheme.primary, int(std::round(lines.l)));
        break;
    case DelayLook::Kind::spinner:
        // The square is built from the label height rather than the box, so the ring stays round
        // even where the box was narrowed to fit the card.
        paintSpinner(*painter, QRectF(delayBox.topLeft(), QSizeF(lines.l, lines.l)), scheme.primary,
                     m_spinnerPhase);
        break;
    case DelayLook::Kind::text:
        paintText(*painter, delayBox, look.text, texts.labelSmall.font, 1,
                  look.color.value_or(onSurface), direction, false);
        break;
    }
    // Ends the clip before the pin is drawn, so the pin lies over the card's texts.
    painter->restore();

    if (index.data(ProxyGroupModel::PinnedRole).toBool()) {
        // The pin: a check on a small disc 8 px inside the top end corner.
        const double diameter = 20;
        const double x = rtl ? card.left() + 8 : card.right() - 8 - diameter;
        const QRectF disc(x, card.top() + 8, diameter, diameter);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        const QColor fill =
            scheme.secondaryContainer.isValid() ? scheme.secondaryContainer : scheme.secondary;
        painter->setBrush(fill);
        painter->drawEllipse(disc);
        painter->restore();
        paintIcon(*painter, disc.adjusted(4, 4, -4, -4), u"check", scheme.onSecondaryContainer,
                  int(diameter - 8));
    }
}

// Every cell has the same size whatever its row, so the view's grid stays regular.
QSize ProxyCardDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const {
    return m_cellSize;
}

// Acts on the release of the left button. A release in the gap between cards, or of another
// button, returns false and is left unhandled.
bool ProxyCardDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                    const QStyleOptionViewItem &option, const QModelIndex &index) {
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton || !cardRect(option.rect).contains(mouse->position()))
        return false;
    const auto *groupModel = qobject_cast<const ProxyGroupModel *>(model);
    const DelayLook look = delayLook(groupModel ? groupModel->delayAt(index.row()) : std::nullopt);
    // The delay box is tried first because it lies inside the card. A delay that can't be tested
    // counts as part of the card, so a click there chooses the proxy.
    if (look.testable &&
        delayBoxRect(option.rect, index, option.direction).contains(mouse->position())) {
        emit testRequested(index);
        return true;
    }
    emit chooseRequested(index);
    return true;
}

bool ProxyCardDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                  const QStyleOptionViewItem &option, const QModelIndex &index) {
    // The full type (or description) when the card cuts it, else the name.
    if (event->type() == QEvent::ToolTip && index.isValid()) {
        const auto *model = qobject_cast<const ProxyGroupModel *>(index.model());
        // Follows the row the card itself shows: the description for expand, the type otherwise.
        const QString line = model && model->cardType() == ProxyCardType::expand
                                 ? index.data(ProxyGroupModel::DescriptionRole).toString()
                                 : index.data(ProxyGroupModel::TypeRole).toString();
        const QString name = index.data(ProxyGroupModel::NameRole).toString();
        QToolTip::showText(event->globalPos(), name + QLatin1Char('\n') + line, view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

} // namespace tw
