/*
 * Feeds ticket messages to a list view and paints each as a bubble with its time below. The model
 * hands out text, time and side by role, and the delegate works from those. Row height and bubble
 * both come from the delegate's cached text size, so they agree. That cache is keyed by row
 * number, so new messages must go in through ConversationView::setMessages(), which empties it
 * before the model resets.
 */
#include "pages/support/conversation_view.h"

#include "pages/support/support_rules.h"

#include "common/color_scheme.h"
#include "ui_support/text_style.h"
#include "widgets/context.h"

#include <QPainter>
#include <QPainterPath>

namespace tw {

namespace {

constexpr int kSide = 16;          // the list's side margins
constexpr int kBubblePadding = 12; // inside a bubble
constexpr int kGap = 6;            // above and below each row (the divider in between)
constexpr double kMaxShare = 0.78;

QString timeOf(const TicketMessage &m) {
    return support::messageTime(m.createdAt);
}

} // namespace

void ConversationModel::setMessages(const QList<TicketMessage> &messages) {
    beginResetModel();
    m_messages = messages;
    endResetModel();
}

// A flat list: a valid parent is a message, and messages have no children.
int ConversationModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_messages.size());
}

QVariant ConversationModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_messages.size())
        return {};
    const TicketMessage &m = m_messages[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return m.message;
    case Qt::AccessibleDescriptionRole:
        return timeOf(m);
    // Tells the delegate which side and colours the bubble gets.
    case Qt::UserRole:
        return m.isMe;
    default:
        return {};
    }
}

// Holds sizes for one width at a time; another width drops them all. The text is not part of the
// key, so changed messages need clearCache().
QSize BubbleDelegate::textSize(const QStyleOptionViewItem &option, const QModelIndex &index) const {
    const int width = option.rect.width();
    if (width != m_cachedWidth) {
        m_heights.clear();
        m_cachedWidth = width;
    }
    const auto cached = m_heights.constFind(index.row());
    if (cached != m_heights.constEnd())
        return *cached;
    // In a 400 px row, (400 - 32) * 0.78 gives a bubble of at most 287 px, less 24 px padding
    // leaves 263 px for text. The floor of 40 keeps the width positive in a very narrow view.
    const int maxText = qMax(40, int((width - 2 * kSide) * kMaxShare) - 2 * kBubblePadding);
    const QFontMetrics fm(option.font);
    const QString text = index.data(Qt::DisplayRole).toString();
    // The height of 1 << 20 is in effect unlimited, so only the width shapes the wrapped text.
    const QRect bounds = fm.boundingRect(QRect(0, 0, maxText, 1 << 20),
                                         Qt::TextWordWrap | Qt::TextWrapAnywhere, text);
    // An empty message still gets one line's height and a visible bubble.
    const QSize size(qMax(bounds.width(), 1), qMax(bounds.height(), fm.lineSpacing()));
    m_heights.insert(index.row(), size);
    return size;
}

QSize BubbleDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const {
    const QSize text = textSize(option, index);
    const QFont small = textTheme(option.widget).bodySmall.font;
    const int timeHeight = QFontMetrics(small).lineSpacing();
    // From the top: gap, padded text, 4 px, the time line, gap, and 1 px for the divider. paint()
    // places the time and divider by the same amounts, so change both together.
    return {option.rect.width(),
            kGap * 2 + text.height() + 2 * kBubblePadding + 4 + timeHeight + 1};
}

QRect BubbleDelegate::bubbleRect(const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const {
    const QSize text = textSize(option, index);
    const int width = text.width() + 2 * kBubblePadding;
    const int height = text.height() + 2 * kBubblePadding;
    const bool mine = index.data(Qt::UserRole).toBool();
    // The end of the line is the right in left-to-right and the left in right-to-left.
    const bool atRight = mine != (option.direction == Qt::RightToLeft);
    // QRect::right() is the last pixel inside, hence the + 1. For a row over pixels 0 to 399 and a
    // 100 px bubble, x is 399 - 16 - 100 + 1 = 284; the bubble ends at 383 and 16 px stay free.
    const int x = atRight ? option.rect.right() - kSide - width + 1 : option.rect.left() + kSide;
    return {x, option.rect.top() + kGap, width, height};
}

void BubbleDelegate::paint(QPainter *p, const QStyleOptionViewItem &option,
                           const QModelIndex &index) const {
    const ColorScheme &scheme = colorScheme(option.widget);
    const bool mine = index.data(Qt::UserRole).toBool();
    const QRect bubble = bubbleRect(option, index);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(bubble, 14, 14);
    p->fillPath(shape, mine ? scheme.primaryContainer : scheme.surfaceContainer);
    if (option.state & QStyle::State_HasFocus) {
        p->setPen(QPen(scheme.primary, 2));
        p->drawPath(shape);
    }
    p->setFont(option.font);
    p->setPen(mine ? scheme.onPrimaryContainer : scheme.onSurfaceVariant);
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The text's own direction: a Chinese message reads left to right in a
    // Persian window too.
    const QString text = index.data(Qt::DisplayRole).toString();
    textOption.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    textOption.setAlignment(Qt::AlignLeading);
    p->drawText(
        QRectF(bubble.adjusted(kBubblePadding, kBubblePadding, -kBubblePadding, -kBubblePadding)),
        text, textOption);
    const QFont small = textTheme(option.widget).bodySmall.font;
    p->setFont(small);
    p->setPen(scheme.onSurfaceVariant);
    const QRect timeBox(bubble.left(), bubble.bottom() + 4, bubble.width(),
                        QFontMetrics(small).lineSpacing());
    // The time is drawn across the whole row, not the bubble, so a one-word message does not cut
    // it off. AlignAbsolute stops Qt from mirroring a side that has already been worked out for
    // the direction.
    const bool atRight = mine != (option.direction == Qt::RightToLeft);
    p->drawText(QRect(option.rect.left() + kSide, timeBox.top(), option.rect.width() - 2 * kSide,
                      timeBox.height()),
                (atRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter,
                index.data(Qt::AccessibleDescriptionRole).toString());
    // The divider between neighbouring messages.
    if (index.row() + 1 < index.model()->rowCount()) {
        // Reached for every row but the last. The line lies on the row's bottom pixel, the one
        // sizeHint() adds.
        QColor line = scheme.outlineVariant;
        line.setAlphaF(0.5);
        p->setPen(line);
        p->drawLine(option.rect.left() + kSide, option.rect.bottom(), option.rect.right() - kSide,
                    option.rect.bottom());
    }
    p->restore();
}

ConversationView::ConversationView(QWidget *parent)
    : QListView(parent)
    , m_model(new ConversationModel(this))
    , m_delegate(new BubbleDelegate(this)) {
    setModel(m_model);
    setItemDelegate(m_delegate);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::NoSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lays the rows out again on a resize, so bubbles are measured for the new width.
    setResizeMode(QListView::Adjust);
    setWordWrap(true);
    viewport()->setAutoFillBackground(false);
}

void ConversationView::setMessages(const QList<TicketMessage> &messages) {
    // Must come before the reset: sizes asked for afterwards would otherwise be those of the old
    // messages in the same rows.
    m_delegate->clearCache();
    m_model->setMessages(messages);
}

} // namespace tw
