#include "widgets/tidewell_style.h"

#include "ui_support/color_ext.h"
#include "widgets/context.h"
#include "widgets/keyboard_focus.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolButton>

namespace tw {

namespace {
bool isFlat(const QStyleOption *option) {
    const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
    return button && (button->features & QStyleOptionButton::Flat);
}

// The keyboard brought the focus to this control (the kit's one focus rule);
// without a widget the option's state decides.
bool focusShown(const QStyleOption *option, const QWidget *widget) {
    if (!(option->state & QStyle::State_HasFocus))
        return false;
    return widget ? showsKeyboardFocus(widget)
                  : bool(option->state & QStyle::State_KeyboardFocusChange);
}

constexpr int kIconTextGap = 8;
// The ring sits on the pill's edge; a filled pill shrinks inside it so the
// ring stands apart from the fill.
constexpr qreal kRingGap = 3;
} // namespace

TidewellStyle::TidewellStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void TidewellStyle::polish(QWidget *widget) {
    QProxyStyle::polish(widget);
    if (qobject_cast<QAbstractButton *>(widget) || qobject_cast<QLineEdit *>(widget))
        widget->setAttribute(Qt::WA_Hover, true);
    if (widget->focusPolicy() != Qt::NoFocus)
        trackKeyboardFocus();
}

void TidewellStyle::unpolish(QWidget *widget) {
    QProxyStyle::unpolish(widget);
}

void TidewellStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                                  QPainter *painter, const QWidget *widget) const {
    const ColorScheme &scheme = colorScheme(widget);
    const bool enabled = option->state & State_Enabled;
    switch (element) {
    case PE_FrameFocusRect: {
        // Push buttons draw their ring with the pill; others only after
        // keyboard navigation.
        if (qobject_cast<const QPushButton *>(widget))
            return;
        if (widget && !showsKeyboardFocus(widget))
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(scheme.primary, 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(option->rect).adjusted(1, 1, -1, -1), 6, 6);
        painter->restore();
        return;
    }
    case PE_PanelButtonCommand: {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF outer = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
        const bool hovered = option->state & State_MouseOver;
        const bool pressed = option->state & (State_Sunken | State_On);
        const bool ring = enabled && focusShown(option, widget);
        const bool strong = pressed || ring;
        // A focused filled pill shrinks so its ring stands apart from it.
        const QRectF rect = ring && !isFlat(option)
                                ? outer.adjusted(kRingGap, kRingGap, -kRingGap, -kRingGap)
                                : outer;
        const qreal radius = rect.height() / 2;
        painter->setPen(Qt::NoPen);
        if (isFlat(option)) {
            if (enabled && (hovered || strong)) {
                painter->setBrush(withOpacity(scheme.primary, strong ? 0.12 : 0.08));
                painter->drawRoundedRect(rect, radius, radius);
            }
        } else {
            const QColor fill = enabled ? scheme.primary : withOpacity(scheme.onSurface, 0.12);
            painter->setBrush(fill);
            painter->drawRoundedRect(rect, radius, radius);
            if (enabled && (hovered || strong)) {
                painter->setBrush(withOpacity(scheme.onPrimary, strong ? 0.12 : 0.08));
                painter->drawRoundedRect(rect, radius, radius);
            }
        }
        if (ring) {
            const QRectF edge = outer.adjusted(0.5, 0.5, -0.5, -0.5);
            painter->setPen(QPen(scheme.primary, 2));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(edge, edge.height() / 2, edge.height() / 2);
        }
        painter->restore();
        return;
    }
    case PE_PanelLineEdit: {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const bool focused = option->state & State_HasFocus;
        const QRectF rect = QRectF(option->rect).adjusted(1, 1, -1, -1);
        painter->setBrush(option->palette.color(QPalette::Base));
        QColor border = focused ? scheme.primary : scheme.outline;
        if (!enabled)
            border = withOpacity(scheme.onSurface, 0.12);
        painter->setPen(QPen(border, focused ? 2 : 1));
        painter->drawRoundedRect(rect, 4, 4);
        painter->restore();
        return;
    }
    case PE_FrameLineEdit:
        return; // drawn with the panel
    case PE_IndicatorCheckBox:
    case PE_IndicatorRadioButton: {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const bool radio = element == PE_IndicatorRadioButton;
        const bool on = option->state & State_On;
        const QRectF box = QRectF(option->rect).adjusted(1, 1, -1, -1);
        const QColor accent = enabled ? scheme.primary : withOpacity(scheme.onSurface, 0.38);
        const QColor frame =
            enabled ? scheme.onSurfaceVariant : withOpacity(scheme.onSurface, 0.38);
        if (radio) {
            painter->setPen(QPen(on ? accent : frame, 2));
            painter->setBrush(Qt::NoBrush);
            painter->drawEllipse(box.adjusted(1, 1, -1, -1));
            if (on) {
                painter->setPen(Qt::NoPen);
                painter->setBrush(accent);
                painter->drawEllipse(box.center(), box.width() / 4, box.height() / 4);
            }
        } else if (on || (option->state & State_NoChange)) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(accent);
            painter->drawRoundedRect(box, 2, 2);
            painter->setPen(QPen(enabled ? scheme.onPrimary : scheme.surface, 2, Qt::SolidLine,
                                 Qt::RoundCap, Qt::RoundJoin));
            if (on) {
                const QPointF a(box.left() + box.width() * 0.22, box.top() + box.height() * 0.52);
                const QPointF b(box.left() + box.width() * 0.42, box.top() + box.height() * 0.72);
                const QPointF c(box.left() + box.width() * 0.78, box.top() + box.height() * 0.30);
                painter->drawPolyline(QList<QPointF>{a, b, c});
            } else {
                painter->drawLine(QPointF(box.left() + 4, box.center().y()),
                                  QPointF(box.right() - 4, box.center().y()));
            }
        } else {
            painter->setPen(QPen(frame, 2));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(box.adjusted(1, 1, -1, -1), 2, 2);
        }
        painter->restore();
        return;
    }
    case PE_PanelTipLabel: {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(scheme.inverseSurface);
        painter->drawRoundedRect(QRectF(option->rect), 4, 4);
        painter->restore();
        return;
    }
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void TidewellStyle::drawControl(ControlElement element, const QStyleOption *option,
                                QPainter *painter, const QWidget *widget) const {
    if (element == CE_PushButtonLabel) {
        if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option)) {
            drawPushButtonLabel(*button, painter, widget);
            return;
        }
    }
    if (element == CE_PushButton) {
        // Bevel, label and nothing else: the ring comes with the bevel, and
        // only after keyboard navigation.
        if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option)) {
            proxy()->drawControl(CE_PushButtonBevel, button, painter, widget);
            // The label centres itself in the whole pill (the padding is in
            // the size hint); Fusion's contents rectangle is narrower.
            proxy()->drawControl(CE_PushButtonLabel, button, painter, widget);
            return;
        }
    }
    if (element == CE_PushButtonBevel) {
        drawPrimitive(PE_PanelButtonCommand, option, painter, widget);
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void TidewellStyle::drawPushButtonLabel(const QStyleOptionButton &button, QPainter *painter,
                                        const QWidget *widget) const {
    const ColorScheme &scheme = colorScheme(widget);
    const bool enabled = button.state & State_Enabled;
    QColor text = isFlat(&button) ? scheme.primary : scheme.onPrimary;
    if (!enabled)
        text = withOpacity(scheme.onSurface, 0.38);
    // Icon and text as one group, centred; the icon leads in the button's
    // direction (to the right of the text in right-to-left).
    const QSize iconSize = button.icon.isNull() ? QSize() : button.iconSize;
    const QFontMetrics metrics(button.fontMetrics);
    const int gap = iconSize.isEmpty() || button.text.isEmpty() ? 0 : kIconTextGap;
    const int textWidth = metrics.horizontalAdvance(button.text);
    const int groupWidth = std::min(button.rect.width(), iconSize.width() + gap + textWidth);
    QRect group(0, button.rect.top(), groupWidth, button.rect.height());
    group.moveLeft(button.rect.left() + (button.rect.width() - groupWidth) / 2);
    QRect iconRect(group.left(), group.top() + (group.height() - iconSize.height()) / 2,
                   iconSize.width(), iconSize.height());
    QRect textRect = group.adjusted(iconSize.width() + gap, 0, 0, 0);
    iconRect = visualRect(button.direction, group, iconRect);
    textRect = visualRect(button.direction, group, textRect);
    if (!iconSize.isEmpty()) {
        const QIcon::Mode mode = enabled ? QIcon::Normal : QIcon::Disabled;
        button.icon.paint(painter, iconRect, Qt::AlignCenter, mode, QIcon::Off);
    }
    if (!button.text.isEmpty()) {
        painter->save();
        painter->setPen(text);
        painter->setFont(widget ? widget->font() : painter->font());
        // Elided only when it truly does not fit: elidedText may cut a text
        // whose rounded advance equals the room.
        const QString shown =
            textWidth <= textRect.width()
                ? button.text
                : metrics.elidedText(button.text, Qt::ElideRight, textRect.width());
        textRect.adjust(-2, 0, 2, 0); // room for glyphs that overhang their advance
        const int flags = Qt::AlignCenter | Qt::TextShowMnemonic;
        painter->setLayoutDirection(button.direction);
        painter->drawText(textRect, flags, shown);
        painter->restore();
    }
}

QSize TidewellStyle::sizeFromContents(ContentsType type, const QStyleOption *option,
                                      const QSize &size, const QWidget *widget) const {
    if (type == CT_PushButton) {
        const int padding = isFlat(option) ? 12 : 24;
        // Qt counts 4 between icon and text; the label leaves more.
        const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
        const int extraGap =
            button && !button->icon.isNull() && !button->text.isEmpty() ? kIconTextGap - 4 : 0;
        const QSize base(size.width() + extraGap + 2 * padding, std::max(40, size.height() + 16));
        return base.expandedTo(QSize(64, 40));
    }
    if (type == CT_LineEdit) {
        QSize base = QProxyStyle::sizeFromContents(type, option, size, widget);
        return base.expandedTo(QSize(0, 40));
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

int TidewellStyle::pixelMetric(PixelMetric metric, const QStyleOption *option,
                               const QWidget *widget) const {
    switch (metric) {
    case PM_ButtonMargin:
        return 0;
    case PM_DefaultFrameWidth:
        if (qobject_cast<const QLineEdit *>(widget))
            return 8;
        break;
    case PM_ScrollBarExtent:
        return 10;
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
        return 18;
    default:
        break;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

int TidewellStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                             QStyleHintReturn *returnData) const {
    switch (hint) {
    case SH_DialogButtonBox_ButtonsHaveIcons:
        return 0;
    case SH_ToolTip_WakeUpDelay:
        return 500;
    default:
        break;
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

} // namespace tw
