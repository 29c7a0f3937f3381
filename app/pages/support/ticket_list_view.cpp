/*
 * Paints each ticket as a card and turns clicks, keys and accessibility actions into open and
 * close requests. The model holds the tickets and one closing flag for the whole list; the
 * delegate reads both straight from the model, not through data(), whose texts serve display and
 * accessibility. Measuring, painting and hit testing share the same constants and
 * closeButtonRect(), so a change to the card's layout has to keep them in step. The view changes
 * no ticket itself: it emits signals and is redrawn when the model is updated.
 */
#include "pages/support/ticket_list_view.h"

#include "pages/support/support_rules.h"

#include "common/color_scheme.h"
#include "l10n/app_localizations.h"
#include "ui_support/text_style.h"
#include "widgets/context.h"
#include "widgets/icons.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace tw {

namespace {

// Used once above and below the card, and doubled at its left and right.
constexpr int kMargin = 6;       // around each card
constexpr int kBand = 36;        // the priority band
constexpr int kSubject = 44;     // the subject line
constexpr int kCardPadding = 12; // inside the card
constexpr int kCloseWidth = 120;

// An absent message list and an empty one both give an empty string, which sizeHint() and paint()
// take to mean a card without a preview.
QString lastMessage(const Ticket &t) {
    return t.message && !t.message->isEmpty() ? t.message->last().message : QString();
}

// The icon is a glyph of the icon font, sized by the box's height. Saving the painter keeps the
// caller's font and pen for the text that follows.
void drawIcon(QPainter *p, const QRect &box, const QString &name, const QColor &colour) {
    p->save();
    p->setFont(iconFont(box.height()));
    p->setPen(colour);
    const char32_t codePoint = iconCodePoint(name);
    p->drawText(box, Qt::AlignCenter, QString::fromUcs4(&codePoint, 1));
    p->restore();
}

// The card's lines besides the subject, one a line: the priority, the
// creation time, the status chip (an open ticket has its close button
// there, which is the row's action) and the last message.
QString rowDescription(const Ticket &t) {
    QStringList lines{support::ticketPriorityText(t.level), support::panelTime(t.createdAt)};
    if (!support::isOpenTicket(t))
        lines << support::ticketStatusText(t.status);
    // A line break inside the message would look like a further line of the description, so breaks
    // become spaces.
    QString last = lastMessage(t);
    if (!last.isEmpty())
        lines << last.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return lines.join(QLatin1Char('\n'));
}

// Boxes are worked out left to right and then reflected inside their container. With a container
// from 0 to 99, a box from 10 to 29 moves to 99 - 29 = 70 and ends at 89, so the gap of 10 changes
// sides.
QRect mirrored(const QRect &r, const QRect &within, Qt::LayoutDirection direction) {
    if (direction != Qt::RightToLeft)
        return r;
    return QRect(within.left() + within.right() - r.right(), r.top(), r.width(), r.height());
}

} // namespace

void TicketListModel::setTickets(const QList<Ticket> &tickets) {
    beginResetModel();
    m_tickets = tickets;
    endResetModel();
}

// Every open ticket swaps its button for a spinner, so all rows are reported as changed. An empty
// list has no first or last index to report.
void TicketListModel::setClosing(bool closing) {
    if (closing == m_closing)
        return;
    m_closing = closing;
    if (!m_tickets.isEmpty())
        emit dataChanged(index(0), index(int(m_tickets.size()) - 1));
}

// The list is flat, so a valid parent, which is a row, has no children.
int TicketListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_tickets.size());
}

QVariant TicketListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_tickets.size())
        return {};
    const Ticket &t = m_tickets[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return t.subject;
    case Qt::AccessibleDescriptionRole:
        return rowDescription(t);
    // This role carries the row number; the ticket itself is read through tickets().
    case TicketRole:
        return QVariant::fromValue(index.row());
    default:
        return {};
    }
}

// Without a message the height is 12 + 36 + 44 = 92. A message adds two text lines and the
// padding, so a line spacing of 16 gives 92 + 32 + 12 = 136. Room for two lines is kept even when
// the message fills one.
QSize TicketRowDelegate::sizeHint(const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const {
    const auto *model = qobject_cast<const TicketListModel *>(index.model());
    int height = 2 * kMargin + kBand + kSubject;
    if (model && !lastMessage(model->tickets()[index.row()]).isEmpty())
        height += 2 * option.fontMetrics.lineSpacing() + kCardPadding;
    return {option.rect.width(), height};
}

// Painting and hit testing both take the button from here, so the visible button is the one that
// reacts. For a row of 400 by 92 at the origin the card spans 12 to 387, and the button starts at
// 387 - 12 - 120 = 255 and 6 + 36 + 6 = 48. Its height of 32 leaves 6 above and below in the
// subject line.
QRect TicketRowDelegate::closeButtonRect(const QStyleOptionViewItem &option, const QModelIndex &) {
    const QRect card = option.rect.adjusted(kMargin * 2, kMargin, -kMargin * 2, -kMargin);
    const QRect ltr(card.right() - kCardPadding - kCloseWidth, card.top() + kBand + 6, kCloseWidth,
                    32);
    return mirrored(ltr, card, option.direction);
}

// Draws from back to front: shadow, card, hover or focus layer, focus outline, then the contents
// under a clip. Every position comes from the row's rectangle and the shared constants.
void TicketRowDelegate::paint(QPainter *p, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const {
    const auto *model = qobject_cast<const TicketListModel *>(index.model());
    if (!model)
        return;
    const Ticket &t = model->tickets()[index.row()];
    const QWidget *widget = option.widget;
    const ColorScheme &scheme = colorScheme(widget);
    const TextTheme &text = textTheme(widget);
    const Qt::LayoutDirection dir = option.direction;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect card = option.rect.adjusted(kMargin * 2, kMargin, -kMargin * 2, -kMargin);
    QPainterPath shape;
    shape.addRoundedRect(card, 12, 12);
    QColor shadow = scheme.shadow.isValid() ? scheme.shadow : QColor(Qt::black);
    shadow.setAlphaF(0.10);
    p->fillPath(shape.translated(0, 1.5), shadow);
    p->fillPath(shape,
                scheme.surfaceContainerLow.isValid() ? scheme.surfaceContainerLow : scheme.surface);
    if (option.state & (QStyle::State_HasFocus | QStyle::State_MouseOver)) {
        QColor layer = scheme.onSurface;
        // When a row is both focused and hovered, the stronger focus tint is used.
        layer.setAlphaF(option.state & QStyle::State_HasFocus ? 0.10 : 0.06);
        p->fillPath(shape, layer);
    }
    // The outline is drawn before the clip is set, as the clip would cut off the outer half of its
    // stroke.
    if (option.state & QStyle::State_HasFocus) {
        p->setPen(QPen(scheme.primary, 2));
        p->drawPath(shape);
    }
    // The band is a plain rectangle; the clip gives it the card's rounded top corners.
    p->setClipPath(shape);

    // The band, tinted by priority.
    QColor fill = t.level == 2   ? scheme.errorContainer
                  : t.level == 1 ? scheme.secondaryContainer
                                 : scheme.primaryContainer;
    const QColor ink = t.level == 2   ? scheme.onErrorContainer
                       : t.level == 1 ? scheme.onSecondaryContainer
                                      : scheme.onPrimaryContainer;
    // Only the fill is made translucent, letting the card's colour through; the ink was taken
    // separately and stays opaque.
    fill.setAlphaF(0.5);
    const QRect band(card.left(), card.top(), card.width(), kBand);
    p->fillRect(band, fill);
    const QRect inner = band.adjusted(kCardPadding, 0, -kCardPadding, 0);
    drawIcon(p, mirrored(QRect(inner.left(), inner.top() + 9, 18, 18), inner, dir),
             QStringLiteral("support_agent"), ink);
    p->setFont(text.labelLarge.font);
    p->setPen(ink);
    const QString priority = support::ticketPriorityText(t.level);
    const QRect priorityBox =
        mirrored(QRect(inner.left() + 24, inner.top(), inner.width() / 2, kBand), inner, dir);
    p->drawText(priorityBox, Qt::AlignVCenter | Qt::AlignLeading, priority);
    QColor faded = ink;
    faded.setAlphaF(0.8);
    p->setPen(faded);
    p->setFont(text.bodySmall.font);
    p->drawText(inner, Qt::AlignVCenter | Qt::AlignTrailing, support::panelTime(t.createdAt));

    // The subject and its end: status chip, spinner or close button.
    const QRect line(card.left() + kCardPadding, band.bottom() + 1, card.width() - 2 * kCardPadding,
                     kSubject);
    // This much is held back from the subject at the line's end, whichever of the three is drawn
    // there. In a 400 wide row the line spans 24 to 375, so the subject stops at 247, clear of the
    // button at 255.
    const int endWidth = kCloseWidth + 8;
    QFont subjectFont = text.titleMedium.font;
    subjectFont.setBold(true);
    p->setFont(subjectFont);
    p->setPen(scheme.onSurface);
    const QRect subjectBox =
        mirrored(QRect(line.left(), line.top(), line.width() - endWidth, line.height()), line, dir);
    p->drawText(
        subjectBox, Qt::AlignVCenter | Qt::AlignLeading,
        QFontMetrics(subjectFont).elidedText(t.subject, Qt::ElideRight, subjectBox.width()));
    const QRect end = closeButtonRect(option, index);
    p->setFont(text.labelLarge.font);
    if (t.status != 0) {
        const QString status = support::ticketStatusText(t.status);
        // The extra 40 covers 28 on the icon's side and 8 on the other, which leaves the label 4
        // more than its measured width.
        const int w = QFontMetrics(text.labelLarge.font).horizontalAdvance(status) + 40;
        const QRect chip = mirrored(QRect(line.right() - w, end.top() + 2, w, 28), line, dir);
        QPainterPath chipShape;
        chipShape.addRoundedRect(chip, 8, 8);
        p->fillPath(chipShape, scheme.surfaceContainer);
        // The chip is already mirrored as a whole, so the icon's side within it is chosen here by
        // direction, and the label's insets below swap to match.
        drawIcon(p,
                 QRect(dir == Qt::RightToLeft ? chip.right() - 24 : chip.left() + 8, chip.top() + 6,
                       16, 16),
                 QStringLiteral("check_circle"), scheme.onSurfaceVariant);
        p->setPen(scheme.onSurfaceVariant);
        p->drawText(
            chip.adjusted(dir == Qt::RightToLeft ? 8 : 28, 0, dir == Qt::RightToLeft ? -28 : -8, 0),
            Qt::AlignCenter, status);
    } else if (model->isClosing()) {
        p->setPen(QPen(scheme.primary, 2.5));
        const QRect ring(end.center().x() - 9, end.center().y() - 9, 18, 18);
        // Angles are in sixteenths of a degree and run counter-clockwise from three o'clock. The
        // arc starts at twelve and sweeps 270 degrees, leaving the upper right quarter open. It is
        // a still picture, not an animation.
        p->drawArc(ring, 90 * 16, 270 * 16);
    } else {
        QPainterPath button;
        // The half-pixel inset centres the one-pixel stroke on whole pixels and keeps it inside
        // the button's rectangle.
        button.addRoundedRect(QRectF(end).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
        p->setPen(QPen(scheme.primary, 1));
        p->drawPath(button);
        drawIcon(p,
                 QRect(dir == Qt::RightToLeft ? end.right() - 28 : end.left() + 10, end.top() + 7,
                       18, 18),
                 QStringLiteral("check_circle_outline"), scheme.primary);
        p->setPen(scheme.primary);
        p->drawText(
            end.adjusted(dir == Qt::RightToLeft ? 6 : 30, 0, dir == Qt::RightToLeft ? -30 : -6, 0),
            Qt::AlignCenter, appLocalizations().closeTicket());
    }

    // The last message, at most two lines.
    const QString last = lastMessage(t);
    if (!last.isEmpty()) {
        p->setFont(option.font);
        p->setPen(scheme.onSurfaceVariant);
        const QRect preview(card.left() + kCardPadding, line.bottom() + 1,
                            card.width() - 2 * kCardPadding, 2 * option.fontMetrics.lineSpacing());
        QString shown = last;
        // The preview has exactly two lines, so the message's own breaks become spaces and only
        // the width decides where it splits.
        shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
        const QFontMetrics fm(option.font);
        // Two lines: the second one elided.
        QTextLayout layout(shown, option.font);
        QTextOption wrap;
        wrap.setTextDirection(dir);
        // A word wider than the card is split anywhere, so the first line still fits.
        wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(wrap);
        layout.beginLayout();
        // Only one line is laid out, to learn where the first line ends. If it takes 30 of 50
        // characters, the head is the first 30 and the other 20 go to the second line, elided if
        // too wide. When everything fits on the first line the tail is empty.
        QTextLine first = layout.createLine();
        first.setLineWidth(preview.width());
        const int firstEnd = first.textStart() + first.textLength();
        layout.endLayout();
        const QString head = shown.left(firstEnd);
        const QString tail = fm.elidedText(shown.mid(firstEnd), Qt::ElideRight, preview.width());
        p->drawText(QRect(preview.left(), preview.top(), preview.width(), fm.lineSpacing()),
                    Qt::AlignLeading | Qt::AlignVCenter, head);
        p->drawText(QRect(preview.left(), preview.top() + fm.lineSpacing(), preview.width(),
                          fm.lineSpacing()),
                    Qt::AlignLeading | Qt::AlignVCenter, tail);
    }
    // Also drops the clip; otherwise the next row, drawn with the same painter, would be cut to
    // this card.
    p->restore();
}

const QString TicketListView::kCloseAction = QStringLiteral("CloseTicket");

// The model and the delegate are children of the view and live as long as it does.
TicketListView::TicketListView(QWidget *parent)
    : IndexWidgetList(parent)
    , m_model(new TicketListModel(this)) {
    setModel(m_model);
    setItemDelegate(new TicketRowDelegate(this));
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Rows are never selected; the keyboard's current row is marked in paint() by its focus state
    // instead.
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::StrongFocus);
    setSpacing(0);
    viewport()->setAutoFillBackground(false);
}

// The view's own option supplies the layout direction, and visualRect() the row's place in the
// viewport, so the result follows scrolling and right-to-left layouts and can be compared with
// mouse positions.
QRect TicketListView::closeButtonRect(int row) const {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QModelIndex index = m_model->index(row);
    option.rect = visualRect(index);
    return TicketRowDelegate::closeButtonRect(option, index);
}

// The base class handles the release first. A left click that hits no row does nothing.
void TicketListView::mouseReleaseEvent(QMouseEvent *event) {
    IndexWidgetList::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid())
        return;
    const Ticket &t = m_model->tickets()[index.row()];
    if (support::isOpenTicket(t) &&
        closeButtonRect(index.row()).contains(event->position().toPoint())) {
        // A click on the button's area while a close runs is swallowed: it neither asks for
        // another close nor falls through to opening the ticket.
        if (!m_model->isClosing())
            emit closeRequested(t.id);
        return;
    }
    emit openRequested(t.id);
}

// Opening is offered on every valid row. Closing depends on the ticket and the closing flag, so
// the actions have to be asked for again when either changes.
QList<IndexWidgetList::RowAction> TicketListView::rowActions(const QModelIndex &index) const {
    if (!index.isValid() || index.row() >= m_model->tickets().size())
        return {};
    const AppLocalizations &l = appLocalizations();
    QList<RowAction> actions{
        {QAccessibleActionInterface::pressAction(),
         l.openTicket(),
         {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_Space)}}};
    // While a close runs every open ticket shows a spinner, not its button.
    if (support::isOpenTicket(m_model->tickets()[index.row()]) && !m_model->isClosing())
        actions.append({kCloseAction, l.closeTicket(), {QKeySequence(QKeySequence::Delete)}});
    return actions;
}

// Any name other than the close action opens the ticket. The index must be a current row of the
// model, since the ticket is read with it directly.
void TicketListView::triggerRowAction(const QModelIndex &index, const QString &name) {
    const qint64 id = m_model->tickets()[index.row()].id;
    if (name == kCloseAction)
        emit closeRequested(id);
    else
        emit openRequested(id);
}

} // namespace tw
