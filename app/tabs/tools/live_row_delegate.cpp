/*
 * Draws a live list's rows and finds which chip or close button was clicked, both from one
 * geometry. layout() turns a row's rectangle and its model data into boxes for the title,
 * subtitle, chips and close button; paint() draws into those boxes and editorEvent() tests the
 * mouse position against them, so the two cannot drift apart. Row heights take another path:
 * sizeHint() asks the callback given at construction, which has to agree with the paddings and
 * gaps that layout() adds up. Laid-out titles sit in a mutable cache that layout() and paint() ask
 * for with the same text, font, width and direction.
 */
#include "tabs/tools/live_row_delegate.h"

#include "tabs/tools/row_extents.h"
#include "ui_support/color_ext.h"
#include "widgets/context.h"
#include "widgets/icons.h"
#include "widgets/keyboard_focus.h"
#include "widgets/theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>

namespace tw {

namespace {
constexpr int kTopPadding = 16;
constexpr int kGap = 8;
constexpr int kChipPadding = 8;
constexpr int kChipRadius = 8;

const TextTheme &textsOf(const QStyleOptionViewItem &option) {
    return option.widget ? textTheme(option.widget) : theme().textTheme();
}

// layout() sizes the subtitle's box and paint() draws into it with this same style, so the line
// always fits its box.
const TextStyle &subtitleStyle(LiveRowDelegate::Look look, const TextTheme &texts) {
    return look == LiveRowDelegate::Look::log ? texts.bodySmall : texts.bodyMedium;
}

// Text at the row's start edge, laid out in its own direction: an address or
// a log line stays in reading order in a Persian window.
void drawStartText(QPainter *painter, const QRect &rect, const QString &text, bool rtlRow) {
    // AlignAbsolute stops Qt from swapping left and right for right-to-left text. The side comes
    // from the row and the reading order from the text: an English line in a right-to-left row
    // sits at the right edge but still reads left to right.
    QTextOption option(Qt::AlignAbsolute | Qt::AlignTop |
                       (rtlRow ? Qt::AlignRight : Qt::AlignLeft));
    option.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    painter->drawText(QRectF(rect), text, option);
}

} // namespace

LiveRowDelegate::LiveRowDelegate(Look look, bool closeButton, Extent extent, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_look(look)
    , m_closeButton(closeButton)
    , m_extent(std::move(extent)) {
    trackKeyboardFocus();
}

int LiveRowDelegate::textWidth(int rowWidth) const {
    // The close box is taken off before the width is converted: a 400 wide row passes on 352 with
    // a close button and 400 without. Pages measure heights with this width too, so a title wraps
    // the same when measured and when drawn.
    return int(rowExtent::measuringWidth(rowWidth - (m_closeButton ? kCloseBox : 0)));
}

QSize LiveRowDelegate::sizeHint(const QStyleOptionViewItem &option,
                                const QModelIndex &index) const {
    // A view may ask before it has a rectangle for the row; 360 then stands in. The fixed height
    // of 72 serves only a delegate built without a callback.
    const int width = option.rect.width() > 0 ? option.rect.width() : 360;
    return {width, m_extent ? m_extent(index, width) : 72};
}

LiveRowDelegate::Layout LiveRowDelegate::layout(const QStyleOptionViewItem &option,
                                                const QModelIndex &index) const {
    Layout out;
    const QRect row = option.rect;
    const bool rtl = option.direction == Qt::RightToLeft;
    const TextTheme &texts = textsOf(option);
    // QRect::right() is left + width - 1, hence the + 1. In a right-to-left row from 0 to 399 with
    // a text width of 368, start is 399 - 16 - 368 + 1 = 16, and the text ends at 383, 16 short of
    // the edge.
    const int width = textWidth(row.width());
    // The texts start at the start edge; the close button sits at the end.
    const int start = rtl ? row.right() - kSidePadding - width + 1 : row.left() + kSidePadding;
    // The box keeps 4 from the end edge and is centred vertically: in a left-to-right row from 0
    // to 399 it spans 348 to 395. Without a close button the rectangle stays empty.
    if (m_closeButton)
        out.close = rtl ? QRect(row.left() + 4, row.top() + (row.height() - kCloseBox) / 2,
                                kCloseBox, kCloseBox)
                        : QRect(row.right() - 4 - kCloseBox + 1,
                                row.top() + (row.height() - kCloseBox) / 2, kCloseBox, kCloseBox);

    int y = row.top() + kTopPadding;
    const auto title = m_titles.get(index.data(Qt::DisplayRole).toString(), texts.bodyLarge.font,
                                    width, option.direction);
    out.title = QRect(start, y, width, title->height);
    // bottom() is the last line inside the rectangle, so + 1 gives the first free one. A title at
    // 16 that is 24 high has its bottom at 39, which puts the subtitle at 40 for a log and 48 for
    // a connection.
    y = out.title.bottom() + 1 + (m_look == Look::connection ? kGap : 0);
    const QFontMetrics subMetrics(subtitleStyle(m_look, texts).font);
    out.subtitle = QRect(start, y, width, subMetrics.height());
    y = out.subtitle.bottom() + 1 + kGap;

    const QStringList chips = index.data(ChipsRole).toStringList();
    const QFontMetrics chipMetrics(texts.bodyMedium.font);
    int x = 0;
    for (const QString &chip : chips) {
        // A chip is never wider than the text column; paint() elides the label of one that was cut
        // down.
        const int w = std::min(width, chipMetrics.horizontalAdvance(chip) + 2 * kChipPadding + 2);
        // Testing x > 0 keeps a chip that fills the whole line from wrapping off a line that is
        // still empty.
        if (x > 0 && x + w > width) {
            x = 0;
            y += rowExtent::kChipHeight + rowExtent::kChipSpacing;
        }
        // Chips are placed from the start edge in both directions. With start 16, width 368 and a
        // first chip 58 wide, the mirrored left is 16 + 368 - 0 - 58 = 326, flush with the
        // column's right edge.
        const int left = rtl ? start + width - x - w : start + x;
        out.chips.append(QRect(left, y, w, rowExtent::kChipHeight));
        x += w + rowExtent::kChipSpacing;
    }
    return out;
}

void LiveRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const {
    const QWidget *widget = option.widget;
    const ColorScheme &scheme = widget ? colorScheme(widget) : theme().colorScheme();
    const TextTheme &texts = textsOf(option);
    const QRect row = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Keeps content taller than the supplied height from spilling into the next row.
    painter->setClipRect(row);

    const bool focused =
        (option.state & QStyle::State_HasFocus) && widget && showsKeyboardFocus(widget);
    // The selection fill goes first because the focus and hover tints are translucent and must
    // blend over it. Focus wins over hover, so the two tints never add up.
    if (option.state & QStyle::State_Selected)
        painter->fillRect(row, scheme.secondaryContainer);
    if (focused)
        painter->fillRect(row, withOpacity(scheme.onSurface, 0.12));
    else if (option.state & QStyle::State_MouseOver)
        painter->fillRect(row, withOpacity(scheme.onSurface, 0.04));
    if (focused) {
        painter->setPen(QPen(scheme.primary, 2));
        painter->setBrush(Qt::NoBrush);
        // A pen 2 wide reaches 1 to each side of its path, so the inset of 1 keeps the whole frame
        // within the clip.
        painter->drawRect(QRectF(row).adjusted(1, 1, -1, -1));
    }

    const Layout parts = layout(option, index);
    const bool rtl = option.direction == Qt::RightToLeft;
    // The layout that placed the title (layout() above) draws it.
    const auto title = m_titles.get(index.data(Qt::DisplayRole).toString(), texts.bodyLarge.font,
                                    parts.title.width(), option.direction);
    title->block.paint(*painter, QRectF(parts.title), scheme.onSurface, title->prepared);

    const TextStyle &sub = subtitleStyle(m_look, texts);
    painter->setFont(sub.font);
    painter->setPen(m_look == Look::log ? scheme.primary : scheme.onSurfaceVariant);
    const QFontMetrics subMetrics(sub.font);
    drawStartText(painter, parts.subtitle,
                  subMetrics.elidedText(index.data(SubtitleRole).toString(), Qt::ElideRight,
                                        parts.subtitle.width()),
                  rtl);

    const QStringList chips = index.data(ChipsRole).toStringList();
    const QFontMetrics chipMetrics(texts.bodyMedium.font);
    painter->setFont(texts.bodyMedium.font);
    for (int i = 0; i < chips.size() && i < parts.chips.size(); ++i) {
        // Moving the path in by half a pixel centres the 1 wide outline on whole pixels; on the
        // pixel edges antialiasing would smear it over two.
        const QRectF box = QRectF(parts.chips[i]).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(box, kChipRadius, kChipRadius);
        painter->setPen(QPen(withOpacity(scheme.outline, 0.5), 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(shape);
        painter->setPen(scheme.onSurfaceVariant);
        // A label 40 wide gets a chip of 40 + 16 + 2 = 58, which leaves 42 here, so eliding only
        // affects chips capped at the column's width.
        const QRect label = parts.chips[i].adjusted(kChipPadding, 0, -kChipPadding, 0);
        painter->drawText(label, Qt::AlignCenter,
                          chipMetrics.elidedText(chips[i], Qt::ElideRight, label.width()));
    }
    // Insets of 12 leave a 24 square in the 48 box: the whole box takes the click, not just the
    // icon.
    if (!parts.close.isEmpty())
        paintIcon(*painter, QRectF(parts.close).adjusted(12, 12, -12, -12), u"block",
                  scheme.onSurfaceVariant, 24);
    painter->restore();
}

bool LiveRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                  const QStyleOptionViewItem &option, const QModelIndex &index) {
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        const QPoint at = mouse->position().toPoint();
        const Layout parts = layout(option, index);
        // An empty rectangle contains no point, so rows without a close button go straight on to
        // their chips.
        if (parts.close.contains(at)) {
            emit closeActivated(index);
            return true;
        }
        const QStringList chips = index.data(ChipsRole).toStringList();
        for (int i = 0; i < chips.size() && i < parts.chips.size(); ++i)
            if (parts.chips[i].contains(at)) {
                // Returning at once leaves the index unused after the signal, whose receiver may
                // change the model.
                emit chipActivated(index, chips[i]);
                return true;
            }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

} // namespace tw
