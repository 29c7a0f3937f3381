/*
 * Draws and runs a chip whose label sits between an optional leading icon and, on a delete chip, a
 * cancel mark at the trailing end. The size hint, the painting and the hit test work from the same
 * constants, so a changed measure has to stay in step in all three. On a delete chip the mouse
 * must hit the mark, while keys act on the focused chip; a press ends in the clicked signal, which
 * runs the callback.
 */
#include "widgets/chip.h"

#include "ui_support/color_ext.h"
#include "widgets/context.h"
#include "widgets/icons.h"
#include "widgets/state_layer.h"
#include "widgets/toolkit_texts.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace tw {

namespace {
constexpr int kHeight = 32;
constexpr int kPadding = 8;      // inside the border, at both ends
constexpr int kLabelPadding = 4; // around the label
constexpr int kIconSize = 18;
constexpr int kChipRadius = 8;
} // namespace

CommonChip::CommonChip(const QString &label, std::function<void()> onPressed, ChipType type,
                       std::optional<QString> avatar, QWidget *parent)
    : PaintedButton(QString(), parent)
    , m_onPressed(std::move(onPressed))
    , m_type(type)
    , m_avatar(std::move(avatar)) {
    setText(label);
    setAccessibleName(label);
    if (type == ChipType::delete_)
        setAccessibleDescription(toolkitText(ToolkitText::remove));
    // An empty callback is allowed: the chip can still be pressed, and nothing is called.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_onPressed)
            m_onPressed();
    });
}

QSize CommonChip::sizeHint() const {
    const QFontMetrics metrics(textTheme(this).bodyMedium.font);
    // A label 50 px wide gives 8 + 4 + 50 + 4 + 8 = 74; an icon and a delete mark add 18 each, so
    // 110 with both.
    int width =
        kPadding + kLabelPadding + metrics.horizontalAdvance(text()) + kLabelPadding + kPadding;
    if (m_avatar)
        width += kIconSize;
    if (m_type == ChipType::delete_)
        width += kIconSize;
    return {width, kHeight};
}

QSize CommonChip::minimumSizeHint() const {
    return sizeHint();
}

QRect CommonChip::deleteMarkRect() const {
    if (m_type != ChipType::delete_)
        return {};
    // In a chip of 120 by 32 the mark starts at x = 120 - 8 - 18 = 94 and y = (32 - 18) / 2 = 7;
    // right to left it starts at x = 8.
    const int x = layoutDirection() == Qt::RightToLeft ? kPadding : width() - kPadding - kIconSize;
    return QRect(x, (height() - kIconSize) / 2, kIconSize, kIconSize);
}

bool CommonChip::hitButton(const QPoint &pos) const {
    // The 18 px mark is widened by 4 px on each side to a 26 px target. A press on the label is no
    // hit, so it does not click the chip.
    if (m_type == ChipType::delete_)
        return deleteMarkRect().adjusted(-4, -4, 4, 4).contains(pos);
    return rect().contains(pos);
}

void CommonChip::keyPressEvent(QKeyEvent *event) {
    if (m_type == ChipType::delete_ &&
        (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)) {
        // Going through click() emits clicked as a mouse press would, and does nothing while the
        // chip is disabled.
        click();
        return;
    }
    PaintedButton::keyPressEvent(event);
}

void CommonChip::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme &scheme = colorScheme(this);
    // Half a pixel inwards, the 1 px outline covers whole pixels and is not cut at the widget's
    // edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, kChipRadius, kChipRadius);
    paintStateLayer(painter, shape, scheme.onSurfaceVariant, *this);
    if (showsFocus()) {
        paintFocusRing(painter, shape, scheme.primary);
    } else {
        painter.setPen(QPen(withOpacity(scheme.outlineVariant, 0.2), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
    }

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QRect content = rect().adjusted(kPadding, 0, -kPadding, 0);
    // Cuts w pixels off the leading end of content and returns them, so what is drawn next begins
    // after them. QRect::right() is the last pixel inside, hence the + 1: with content from 8 to
    // 111 and w = 18, right to left the part starts at 94 and content then ends at 93.
    auto takeStart = [&](int w) {
        QRect part = rtl ? QRect(content.right() - w + 1, content.top(), w, content.height())
                         : QRect(content.left(), content.top(), w, content.height());
        if (rtl)
            content.setRight(content.right() - w);
        else
            content.setLeft(content.left() + w);
        return part;
    };
    if (m_avatar)
        paintIcon(painter, takeStart(kIconSize), *m_avatar, scheme.primary, kIconSize);
    if (m_type == ChipType::delete_) {
        // The same rectangle serves the hit test, so the mark is drawn where it can be pressed.
        // The label's room then stops one pixel short of it.
        const QRect mark = deleteMarkRect();
        paintIcon(painter, mark, u"cancel", scheme.onSurfaceVariant, kIconSize);
        if (rtl)
            content.setLeft(mark.right() + 1);
        else
            content.setRight(mark.left() - 1);
    }
    painter.setFont(textTheme(this).bodyMedium.font);
    painter.setPen(isEnabled() ? scheme.onSurfaceVariant : scheme.outline);
    painter.drawText(content.adjusted(kLabelPadding, 0, -kLabelPadding, 0),
                     Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), text());
}

} // namespace tw
