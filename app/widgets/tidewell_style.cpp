#include "widgets/tidewell_style.h"

#include "ui_support/color_ext.h"
#include "widgets/button_busy.h"
#include "widgets/context.h"
#include "widgets/icons.h"
#include "widgets/keyboard_focus.h"
#include "widgets/scroll.h"
#include "widgets/scroll_area_focus.h"
#include "widgets/state_layer.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>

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

// The current tab's bar.
constexpr qreal kTabBarThickness = 3;
constexpr qreal kTabBarInset = 4;

// The current tab's bar along the edge the tabs stand on.
QRectF tabBarIndicator(const QStyleOptionTab &tab) {
    const QRectF r(tab.rect);
    switch (tab.shape) {
    case QTabBar::RoundedSouth:
    case QTabBar::TriangularSouth:
        return {r.left() + kTabBarInset, r.top(), r.width() - 2 * kTabBarInset, kTabBarThickness};
    case QTabBar::RoundedWest:
    case QTabBar::TriangularWest:
        return {r.right() + 1 - kTabBarThickness, r.top() + kTabBarInset, kTabBarThickness,
                r.height() - 2 * kTabBarInset};
    case QTabBar::RoundedEast:
    case QTabBar::TriangularEast:
        return {r.left(), r.top() + kTabBarInset, kTabBarThickness, r.height() - 2 * kTabBarInset};
    default:
        return {r.left() + kTabBarInset, r.bottom() + 1 - kTabBarThickness,
                r.width() - 2 * kTabBarInset, kTabBarThickness};
    }
}

bool rightToLeftBar(const QStyleOptionSlider &bar) {
    return bar.orientation == Qt::Horizontal && bar.direction == Qt::RightToLeft && !bar.upsideDown;
}

// A text field that takes more than one line: editable, so read-only text
// views keep their own frame.
bool isMultiLineField(const QWidget *widget) {
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return !plain->isReadOnly();
    if (const auto *rich = qobject_cast<const QTextEdit *>(widget))
        return !rich->isReadOnly();
    return false;
}

// The outlined frame of every text field: its base filled, the outline
// colour at rest, the primary colour twice as thick while it has the focus.
void drawFieldFrame(QPainter *painter, const QStyleOption *option, const ColorScheme &scheme) {
    const bool focused = option->state & QStyle::State_HasFocus;
    const bool enabled = option->state & QStyle::State_Enabled;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF rect = QRectF(option->rect).adjusted(1, 1, -1, -1);
    painter->setBrush(option->palette.color(QPalette::Base));
    QColor border = focused ? scheme.primary : scheme.outline;
    if (!enabled)
        border = withOpacity(scheme.onSurface, 0.12);
    painter->setPen(QPen(border, focused ? 2 : 1));
    painter->drawRoundedRect(rect, 4, 4);
    painter->restore();
}

constexpr int kIconTextGap = 8;
constexpr int kMultiLineFrameWidth = 4;
// The ring sits on the pill's edge; a filled pill shrinks inside it so the
// ring stands apart from the fill.
constexpr qreal kRingGap = 3;
} // namespace

TidewellStyle::TidewellStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void TidewellStyle::polish(QWidget *widget) {
    QProxyStyle::polish(widget);
    if (qobject_cast<QAbstractButton *>(widget) || qobject_cast<QLineEdit *>(widget) ||
        qobject_cast<QComboBox *>(widget))
        widget->setAttribute(Qt::WA_Hover, true);
    if (widget->focusPolicy() != Qt::NoFocus)
        trackKeyboardFocus();
    if (isPlainScrollArea(widget))
        showScrollAreaFocus(static_cast<QScrollArea *>(widget));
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
        // Push buttons draw their ring with the pill, except one a style
        // sheet draws (no pill of ours): its ring goes round the whole
        // button. Others ring their focus rectangle. Only after keyboard
        // navigation.
        const bool pushButton = qobject_cast<const QPushButton *>(widget);
        if (pushButton && !widget->testAttribute(Qt::WA_StyleSheet))
            return;
        if (widget && !showsKeyboardFocus(widget))
            return;
        const QRectF edge =
            QRectF(pushButton ? widget->rect() : option->rect).adjusted(1, 1, -1, -1);
        const qreal radius = pushButton ? std::min<qreal>(edge.height() / 2, 12) : 6;
        QPainterPath ring;
        ring.addRoundedRect(edge, radius, radius);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        paintFocusRing(*painter, ring, scheme.primary);
        painter->restore();
        return;
    }
    case PE_PanelButtonCommand: {
        // A busy or inert button looks disabled but keeps its focus ring.
        const bool active = enabled && !ButtonBusy::refusesPresses(widget);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF outer = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
        const bool hovered = option->state & State_MouseOver;
        const bool pressed = option->state & (State_Sunken | State_On);
        const bool ring = enabled && focusShown(option, widget);
        const bool strong = active && (pressed || ring);
        // A focused filled pill shrinks so its ring stands apart from it.
        const QRectF rect = ring && !isFlat(option)
                                ? outer.adjusted(kRingGap, kRingGap, -kRingGap, -kRingGap)
                                : outer;
        const qreal radius = rect.height() / 2;
        painter->setPen(Qt::NoPen);
        if (isFlat(option)) {
            if (active && (hovered || strong)) {
                painter->setBrush(withOpacity(scheme.primary, strong ? 0.12 : 0.08));
                painter->drawRoundedRect(rect, radius, radius);
            }
        } else {
            const QColor fill = active ? scheme.primary : withOpacity(scheme.onSurface, 0.12);
            painter->setBrush(fill);
            painter->drawRoundedRect(rect, radius, radius);
            if (active && (hovered || strong)) {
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
    case PE_PanelLineEdit:
        drawFieldFrame(painter, option, scheme);
        return;
    case PE_Frame:
        // A multi-line field is outlined like a one-line one.
        if (isMultiLineField(widget)) {
            drawFieldFrame(painter, option, scheme);
            return;
        }
        break;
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
    case PE_FrameTabBarBase:
        return; // no divider under the tabs
    case PE_PanelButtonTool: {
        // A soft layer, never the filled pill of a push button.
        if (!enabled)
            return;
        const bool on = option->state & (State_On | State_Sunken);
        const bool hovered = option->state & State_MouseOver;
        if (!on && !hovered)
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(on ? withOpacity(scheme.primary, 0.16)
                             : withOpacity(scheme.onSurface, 0.08));
        painter->drawRoundedRect(QRectF(option->rect).adjusted(1, 1, -1, -1), 8, 8);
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
        if (ButtonBusy::isBusy(widget))
            return; // the spinner stands in for it
        if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option)) {
            QStyleOptionButton label(*button);
            if (ButtonBusy::refusesPresses(widget))
                label.state &= ~State_Enabled; // the disabled look, the focus kept
            drawPushButtonLabel(label, painter, widget);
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
    if (element == CE_ShapedFrame) {
        // A plain line frame is the kit's divider: one pixel in the soft
        // outline colour, never Fusion's dark etched pair.
        const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option);
        if (frame && (frame->frameShape == QFrame::HLine || frame->frameShape == QFrame::VLine)) {
            const QRect r = frame->rect;
            const QRect line = frame->frameShape == QFrame::HLine
                                   ? QRect(r.left(), r.center().y(), r.width(), 1)
                                   : QRect(r.center().x(), r.top(), 1, r.height());
            painter->fillRect(line, colorScheme(widget).outlineVariant);
            return;
        }
    }
    if (element == CE_TabBarTabShape) {
        // No frame and no hover or press layer: only the current tab's bar.
        const auto *tab = qstyleoption_cast<const QStyleOptionTab *>(option);
        if (!tab || !(tab->state & State_Selected))
            return;
        const ColorScheme &scheme = colorScheme(widget);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(tab->state & State_Enabled ? scheme.primary
                                                     : withOpacity(scheme.onSurface, 0.38));
        painter->drawRoundedRect(tabBarIndicator(*tab), kTabBarThickness / 2, kTabBarThickness / 2);
        painter->restore();
        return;
    }
    if (element == CE_TabBarTabLabel) {
        if (const auto *tab = qstyleoption_cast<const QStyleOptionTab *>(option)) {
            const ColorScheme &scheme = colorScheme(widget);
            QStyleOptionTab label(*tab);
            const QColor text =
                tab->state & State_Selected ? scheme.primary : scheme.onSurfaceVariant;
            label.palette.setColor(QPalette::WindowText, text);
            label.palette.setColor(QPalette::ButtonText, text);
            QProxyStyle::drawControl(element, &label, painter, widget);
            return;
        }
    }
    if (element == CE_ComboBoxLabel) {
        if (const auto *combo = qstyleoption_cast<const QStyleOptionComboBox *>(option)) {
            // The field's text colour, not the button text (the primary).
            const ColorScheme &scheme = colorScheme(widget);
            QStyleOptionComboBox label(*combo);
            const QColor text = combo->state & State_Enabled ? scheme.onSurface
                                                             : withOpacity(scheme.onSurface, 0.38);
            for (const QPalette::ColorRole role :
                 {QPalette::ButtonText, QPalette::Text, QPalette::WindowText})
                label.palette.setColor(role, text);
            painter->save();
            painter->setPen(text);
            QProxyStyle::drawControl(element, &label, painter, widget);
            painter->restore();
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void TidewellStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                       QPainter *painter, const QWidget *widget) const {
    if (control == CC_ScrollBar) {
        if (const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option)) {
            if (bar->maximum <= bar->minimum)
                return; // nothing to scroll: nothing to show
            // The thumb where it is, not rounded to whole pixels as for hits.
            const QRectF thumb = scrollBarLook::thumbRect(
                QRectF(bar->rect), bar->orientation, bar->minimum, bar->maximum, bar->pageStep,
                bar->sliderPosition, rightToLeftBar(*bar));
            const bool active = (bar->activeSubControls & SC_ScrollBarSlider) &&
                                (bar->state & (State_Sunken | State_MouseOver));
            scrollBarLook::paint(*painter, QRectF(bar->rect), thumb, colorScheme(widget), active);
            return;
        }
    }
    if (control == CC_ComboBox) {
        if (const auto *combo = qstyleoption_cast<const QStyleOptionComboBox *>(option)) {
            // An outlined field, as the text fields, with its drop-down mark.
            const ColorScheme &scheme = colorScheme(widget);
            const bool enabled = combo->state & State_Enabled;
            const bool focused = combo->state & State_HasFocus;
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            QColor border = focused ? scheme.primary : scheme.outline;
            if (!enabled)
                border = withOpacity(scheme.onSurface, 0.12);
            painter->setPen(QPen(border, focused ? 2 : 1));
            painter->setBrush(combo->palette.color(QPalette::Base));
            painter->drawRoundedRect(QRectF(combo->rect).adjusted(1, 1, -1, -1), 4, 4);
            const QRect arrow = proxy()->subControlRect(control, combo, SC_ComboBoxArrow, widget);
            paintIcon(*painter, QRectF(arrow), QStringLiteral("arrow_drop_down"),
                      enabled ? scheme.onSurfaceVariant : withOpacity(scheme.onSurface, 0.38), 24);
            painter->restore();
            return;
        }
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

QRect TidewellStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                                    SubControl subControl, const QWidget *widget) const {
    if (control == CC_ScrollBar) {
        if (const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option)) {
            // A track and its thumb: no arrow buttons.
            const QRectF track(bar->rect);
            const QRect thumb =
                scrollBarLook::thumbRect(track, bar->orientation, bar->minimum, bar->maximum,
                                         bar->pageStep, bar->sliderPosition, rightToLeftBar(*bar))
                    .toAlignedRect()
                    .intersected(bar->rect);
            const bool vertical = bar->orientation == Qt::Vertical;
            const bool reversed = rightToLeftBar(*bar);
            switch (subControl) {
            case SC_ScrollBarAddLine:
            case SC_ScrollBarSubLine:
                return {};
            case SC_ScrollBarGroove:
                return bar->rect;
            case SC_ScrollBarSlider:
                return thumb;
            case SC_ScrollBarSubPage:
            case SC_ScrollBarAddPage: {
                // Before the thumb in reading order is SubPage (after it,
                // right to left).
                const bool before = (subControl == SC_ScrollBarSubPage) != reversed;
                QRect page = bar->rect;
                if (vertical) {
                    if (before)
                        page.setBottom(thumb.top() - 1);
                    else
                        page.setTop(thumb.bottom() + 1);
                } else if (before) {
                    page.setRight(thumb.left() - 1);
                } else {
                    page.setLeft(thumb.right() + 1);
                }
                return page;
            }
            default:
                break;
            }
        }
    }
    return QProxyStyle::subControlRect(control, option, subControl, widget);
}

void TidewellStyle::drawPushButtonLabel(const QStyleOptionButton &button, QPainter *painter,
                                        const QWidget *widget) const {
    const ColorScheme &scheme = colorScheme(widget);
    const bool enabled = button.state & State_Enabled;
    // A flat button's text takes its palette's button text: the primary of
    // its scheme unless the button carries an ink of its own (an action on a
    // coloured message card). A filled one writes on the primary it is
    // filled with.
    QColor text = isFlat(&button) ? button.palette.color(QPalette::Active, QPalette::ButtonText)
                                  : scheme.onPrimary;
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
    if (type == CT_LineEdit || type == CT_ComboBox) {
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
        // Room for the rounded corners beside the text area.
        if (isMultiLineField(widget))
            return kMultiLineFrameWidth;
        break;
    case PM_ScrollBarExtent:
        return CommonScrollBar::kThickness;
    case PM_ScrollBarSliderMin:
        return int(scrollBarLook::kMinThumb);
    case PM_TabBarTabShiftHorizontal:
    case PM_TabBarTabShiftVertical:
        return 0; // the current tab's label stays level with the others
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
