/*
 * Builds a menu card as one column of painted rows with dividers between them. The card fills only
 * a rounded shape; each row paints its hover layer, icon and label over it and takes its parent
 * widget to be that card. A click closes the surrounding route and then runs the item's action.
 * The size hint and the painting use the same padding constants, so the two must change together.
 */
#include "widgets/popup_menu.h"

#include "widgets/context.h"
#include "widgets/icons.h"
#include "widgets/list_section.h"
#include "widgets/navigator.h"
#include "widgets/state_layer.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace tw {

namespace {
constexpr int kStart = 16;
constexpr int kTop = 14;
constexpr int kEnd = 64;
constexpr int kBottom = 14;
constexpr int kIconGap = 16;
constexpr int kDefaultIconSize = 18;
constexpr double kMenuRadius = 12;
} // namespace

PopupMenuRow::PopupMenuRow(const ActionItemData &item, QWidget *parent)
    : PaintedButton(item.label, parent)
    , m_item(item) {
    setToolTip(QString());
    setText(item.label);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The popup closes first; the action runs while it fades out.
        const std::function<void()> action = m_item.onPressed;
        // The action sits in a local by now, so running it does not depend on this row outliving
        // its route.
        closeRoute(this);
        if (action)
            action();
    });
}

QColor PopupMenuRow::contentColor() const {
    const ColorScheme &scheme = colorScheme(this);
    if (m_item.type == ActionType::danger)
        return scheme.error;
    return scheme.onSurfaceVariant.isValid() ? scheme.onSurfaceVariant : scheme.onSurface;
}

int PopupMenuRow::iconSize() const {
    return m_item.iconSize ? int(std::lround(*m_item.iconSize)) : kDefaultIconSize;
}

QSize PopupMenuRow::sizeHint() const {
    const QFontMetrics metrics(textTheme(this).bodyMedium.font);
    // A label 100 wide in a font 20 high gives 16 + 100 + 64 = 180 by 14 + 20 + 14 = 48; an icon
    // of 24 adds 24 + 16 to the width and raises the height to 52.
    int width = kStart + metrics.horizontalAdvance(m_item.label) + kEnd;
    int content = metrics.height();
    if (m_item.icon) {
        width += iconSize() + kIconGap;
        content = std::max(content, iconSize());
    }
    return {width, kTop + content + kBottom};
}

QSize PopupMenuRow::minimumSizeHint() const {
    // The row may shrink to its side padding, where the label is elided away, but its height is
    // kept.
    return {kStart + kEnd, sizeHint().height()};
}

void PopupMenuRow::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        // Returning after this keeps the key from QAbstractButton, which has arrow handling of its
        // own.
        focusNextPrevChild(event->key() == Qt::Key_Down);
        return;
    }
    PaintedButton::keyPressEvent(event);
}

void PopupMenuRow::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme &scheme = colorScheme(this);
    // The hover layer stays inside the card's rounded corners.
    QPainterPath shape;
    shape.addRect(QRectF(rect()));
    if (const QWidget *card = parentWidget()) {
        QPainterPath rounded;
        // The card's rectangle is moved into this row's coordinates: for a row at y 49 it starts
        // at -49, so only corners the row reaches cut its shape.
        rounded.addRoundedRect(QRectF(card->rect()).translated(-QPointF(pos())), kMenuRadius,
                               kMenuRadius);
        shape = shape.intersected(rounded);
    }
    paintStateLayer(painter, shape, scheme.onSurface, *this);
    const QColor color = contentColor();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QRect content = rect().adjusted(kStart, kTop, -kEnd, -kBottom);
    if (rtl)
        content = rect().adjusted(kEnd, kTop, -kStart, -kBottom);
    if (m_item.icon) {
        const int size = iconSize();
        const QRect icon(rtl ? content.right() - size + 1 : content.left(),
                         content.top() + (content.height() - size) / 2, size, size);
        paintIcon(painter, icon, *m_item.icon, color, size);
        if (rtl)
            content.setRight(icon.left() - kIconGap);
        else
            content.setLeft(icon.right() + 1 + kIconGap);
    }
    const QFont font = textTheme(this).bodyMedium.font;
    painter.setFont(font);
    painter.setPen(color);
    // In a row squeezed to 80 an icon makes the content width negative; it then counts as 0.
    const QString label =
        QFontMetrics(font).elidedText(m_item.label, Qt::ElideRight, std::max(0, content.width()));
    // The painter mirrors the logical start in right-to-left rows.
    painter.drawText(content, Qt::AlignVCenter | Qt::AlignLeft, label);
    if (showsFocus())
        paintFocusRing(painter, shape, scheme.primary);
}

CommonPopupMenu::CommonPopupMenu(const QList<ActionItemData> &items, QWidget *parent)
    : QWidget(parent) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (qsizetype i = 0; i < items.size(); ++i) {
        auto *row = new PopupMenuRow(items[i]);
        column->addWidget(row);
        m_rows.append(row);
        // The last row gets no divider, and an empty list gives neither rows nor dividers.
        if (i + 1 < items.size()) {
            auto *divider = new ListDivider;
            column->addWidget(divider);
            m_dividers.append(divider);
        }
    }
    // The card keeps its layout's size hint; narrower rows are stretched to the widest one.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CommonPopupMenu::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme &scheme = colorScheme(this);
    const QColor card =
        scheme.surfaceContainer.isValid() ? scheme.surfaceContainer : scheme.surface;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kMenuRadius, kMenuRadius);
    painter.fillPath(shape, card);
}

} // namespace tw
