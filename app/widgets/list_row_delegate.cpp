/*
 * Sizes and paints a settings row straight from model data, with no widget per row. sizeHint
 * derives the height from the measured line heights, and paint centres lines of those same
 * heights, so both must agree on when a row has a subtitle. paint works from back to front:
 * selection, interaction layer, focus frame, then the contents. The icon and the trailing text
 * each cut their width and a gap off the content rectangle, and the title and subtitle share what
 * is left.
 */
#include "widgets/list_row_delegate.h"

#include "ui_support/color_ext.h"
#include "ui_support/measure.h"
#include "widgets/context.h"
#include "widgets/icons.h"
#include "widgets/keyboard_focus.h"
#include "widgets/theme.h"

#include <QPainter>

#include <cmath>

namespace tw {

namespace {
constexpr int kRowInset = 16;
constexpr int kIconSize = 24;
constexpr int kGap = 16;
constexpr int kOneLine = 56;
constexpr int kTwoLines = 72;
constexpr int kVerticalPadding = 8;
} // namespace

// A measure passed in is not owned and must outlive the delegate. m_own is declared before
// m_measure, so it is already set when m_measure takes its pointer.
ListRowDelegate::ListRowDelegate(const Measure *measure, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_own(measure ? nullptr : std::make_unique<Measure>(theme().textTheme()))
    , m_measure(measure ? measure : m_own.get()) {
    trackKeyboardFocus();
}

// Defined here because the header only declares Measure, and unique_ptr needs the full type to
// delete it.
ListRowDelegate::~ListRowDelegate() = default;

QSize ListRowDelegate::sizeHint(const QStyleOptionViewItem &option,
                                const QModelIndex &index) const {
    const bool twoLines = !index.data(SubtitleRole).toString().isEmpty();
    double text = m_measure->bodyLargeHeight();
    if (twoLines)
        text += m_measure->bodyMediumHeight();
    // The fixed heights are minimums. Measured lines of 24 and 20 need 44 + 16 = 60, so the row
    // stays at 72; lines of 48 and 40 make it 104.
    const int height =
        std::max(twoLines ? kTwoLines : kOneLine, int(std::ceil(text)) + 2 * kVerticalPadding);
    return {option.rect.width() > 0 ? option.rect.width() : 200, height};
}

void ListRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const {
    const QWidget *widget = option.widget;
    const ColorScheme &scheme = widget ? colorScheme(widget) : theme().colorScheme();
    const TextTheme &texts = widget ? textTheme(widget) : theme().textTheme();
    const QRect row = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    // The interaction layer, as on the row widgets.
    const bool pressed = option.state & QStyle::State_Sunken;
    // The current row shows the focus only after keyboard navigation.
    const bool focused =
        (option.state & QStyle::State_HasFocus) && widget && showsKeyboardFocus(widget);
    const bool selected = option.state & QStyle::State_Selected;
    if (selected)
        painter->fillRect(row, scheme.secondaryContainer);
    // The tint is translucent, so a selection shows through it. Press and focus come before hover,
    // so the two tints never add up.
    if (pressed || focused)
        painter->fillRect(row, withOpacity(scheme.onSurface, 0.12));
    else if (option.state & QStyle::State_MouseOver)
        painter->fillRect(row, withOpacity(scheme.onSurface, 0.08));
    if (focused) {
        painter->setPen(QPen(scheme.primary, 2));
        painter->setBrush(Qt::NoBrush);
        // A pen 2 wide reaches 1 to either side of its line, so the inset of 1 keeps the frame
        // inside the row.
        painter->drawRect(QRectF(row).adjusted(1, 1, -1, -1));
    }

    const bool rtl = option.direction == Qt::RightToLeft;
    QRect content = row.adjusted(kRowInset, 0, -kRowInset, 0);
    // Cuts a part off the leading edge. QRect's right() is left + width - 1, hence the ones: in a
    // row 400 wide the icon takes 16 to 39 and the content then starts at 56; right-to-left it
    // takes 360 to 383 and the content ends at 343.
    auto takeStart = [&](int width) {
        const QRect part = rtl ? QRect(content.right() - width + 1, row.top(), width, row.height())
                               : QRect(content.left(), row.top(), width, row.height());
        if (rtl)
            content.setRight(part.left() - 1 - kGap);
        else
            content.setLeft(part.right() + 1 + kGap);
        return part;
    };
    auto takeEnd = [&](int width) {
        const QRect part = rtl ? QRect(content.left(), row.top(), width, row.height())
                               : QRect(content.right() - width + 1, row.top(), width, row.height());
        if (rtl)
            content.setLeft(part.right() + 1 + kGap);
        else
            content.setRight(part.left() - 1 - kGap);
        return part;
    };

    const QString icon = index.data(LeadingIconRole).toString();
    if (!icon.isEmpty())
        paintIcon(*painter, takeStart(kIconSize), icon, scheme.onSurfaceVariant, kIconSize);
    const QString trailing = index.data(TrailingTextRole).toString();
    if (!trailing.isEmpty()) {
        const QFontMetrics metrics(texts.labelMedium.font);
        // At most a third of what the icon left: of 328 pixels the trailing text gets up to 109,
        // and after the gap 203 remain for the title.
        const int width = std::min(metrics.horizontalAdvance(trailing) + 2, content.width() / 3);
        const QRect area = takeEnd(width);
        painter->setFont(texts.labelMedium.font);
        painter->setPen(scheme.onSurfaceVariant);
        // The painter mirrors logical alignments in right-to-left rows.
        painter->drawText(area, Qt::AlignVCenter | Qt::AlignRight,
                          metrics.elidedText(trailing, Qt::ElideRight, width));
    }

    const QString title = index.data(Qt::DisplayRole).toString();
    const QString subtitle = index.data(SubtitleRole).toString();
    const int titleHeight = int(std::ceil(m_measure->bodyLargeHeight()));
    const int subtitleHeight =
        subtitle.isEmpty() ? 0 : int(std::ceil(m_measure->bodyMediumHeight()));
    // Title and subtitle are centred as one block: lines of 24 and 20 in a row of 72 start 14
    // below its top.
    const int top = row.top() + (row.height() - titleHeight - subtitleHeight) / 2;
    const Qt::Alignment start = Qt::AlignVCenter | Qt::AlignLeft;
    const QFontMetrics titleMetrics(texts.bodyLarge.font);
    painter->setFont(texts.bodyLarge.font);
    painter->setPen(scheme.onSurface);
    painter->drawText(QRect(content.left(), top, content.width(), titleHeight), start,
                      titleMetrics.elidedText(title, Qt::ElideRight, content.width()));
    if (!subtitle.isEmpty()) {
        const QFontMetrics metrics(texts.bodyMedium.font);
        painter->setFont(texts.bodyMedium.font);
        painter->setPen(scheme.onSurfaceVariant);
        painter->drawText(QRect(content.left(), top + titleHeight, content.width(), subtitleHeight),
                          start, metrics.elidedText(subtitle, Qt::ElideRight, content.width()));
    }
    painter->restore();
}

} // namespace tw
