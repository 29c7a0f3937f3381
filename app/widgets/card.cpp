/*
 * Lays an optional header and the content out in a card that is itself a button, and paints the
 * shape behind them. The card's state lives in m_options: a setter changes it, then calls the sync
 * method that brings focus, cursor and click handling, or the overlay, into line. Painting turns
 * the interaction states and the selection into a border and a background and hands them to
 * paintCardLook(). paintCardShape() takes the same path without needing a widget, so cards painted
 * by a delegate match real ones.
 */
#include "widgets/card.h"

#include "ui_support/color_ext.h"
#include "widgets/card_shape.h"
#include "widgets/context.h"
#include "widgets/fade_box.h"
#include "widgets/info_header.h"
#include "widgets/widget_text.h"

#include <QPainter>
#include <QVBoxLayout>

namespace tw {

namespace {

QColor orFallback(const QColor &color, const QColor &fallback) {
    return color.isValid() ? color : fallback;
}

} // namespace

// The base gets no parent at first, because the end of the constructor decides whether the parent
// receives the card itself or the entry box around it. The options are moved from, so the body
// reads m_options.
CommonCard::CommonCard(Options options, QWidget *parent)
    : PaintedButton(QString(), nullptr)
    , m_options(std::move(options))
    , m_layout(new QVBoxLayout(this)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The content takes the window's text colour, not a button's.
    setBackgroundRole(QPalette::Window);
    setForegroundRole(QPalette::WindowText);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    if (m_options.info) {
        auto *header = new InfoHeader(*m_options.info, {}, QMargins(16, 16, 16, 0));
        m_layout->addWidget(header);
    }
    // The stretch gives spare height to the content rather than to the header.
    if (m_options.child)
        m_layout->addWidget(m_options.child, 1);
    // The overlay is a child outside the layout, so syncOverlay() has to size it. It lets the
    // mouse through, or it would take the presses of a selected card.
    if (m_options.selectionOverlay) {
        m_options.selectionOverlay->setParent(this);
        m_options.selectionOverlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QString name = m_options.accessibleName;
    if (name.isEmpty() && m_options.info)
        name = m_options.info->label;
    if (name.isEmpty())
        name = widgetText(m_options.child);
    setAccessibleName(name);
    syncPressable();
    syncOverlay();
    if (m_options.enterAnimated)
        m_enterBox = new FadeScaleEnterBox(this, parent);
    else
        setParent(parent);
}

QWidget *CommonCard::view() const {
    if (m_enterBox)
        return m_enterBox;
    return const_cast<CommonCard *>(this);
}

FadeScaleEnterBox *CommonCard::enterBox() const {
    return m_enterBox;
}

void CommonCard::setSelected(bool selected) {
    if (selected == m_options.isSelected)
        return;
    m_options.isSelected = selected;
    syncOverlay();
    update();
}

void CommonCard::setOnPressed(std::function<void()> onPressed) {
    m_options.onPressed = std::move(onPressed);
    syncPressable();
    update();
}

void CommonCard::syncPressable() {
    // Dropping the earlier connection keeps repeated calls of setOnPressed() from stacking up,
    // which would run the handler several times for one click.
    disconnect(this, &QAbstractButton::clicked, this, nullptr);
    const bool pressable = isPressable();
    setFocusPolicy(pressable ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(pressable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (pressable)
        connect(this, &QAbstractButton::clicked, this, [this] {
            // The local copy stays alive even if the handler calls setOnPressed() and so replaces
            // the stored function while it runs.
            const std::function<void()> press = m_options.onPressed;
            if (press)
                press();
        });
}

void CommonCard::syncOverlay() {
    QWidget *overlay = m_options.selectionOverlay;
    if (!overlay)
        return;
    overlay->setGeometry(rect());
    overlay->setVisible(m_options.isSelected);
    // Raised above the header and the content, which are its siblings.
    overlay->raise();
}

CardStates CommonCard::states() const {
    if (!isPressable() || !isEnabled())
        return {};
    return CardStates{underMouse(), showsFocus(), isDown()};
}

CardBorder CommonCard::getBorderSide(const ColorScheme &scheme, const CardStates &states,
                                     bool selected) {
    // An interaction state outranks the resting look, while selection still picks the shade:
    // hovered and selected gives the light primary, hovered alone the lighter one, selected alone
    // the full primary, and neither a soft onSurface.
    if (states.any())
        return {selected ? toLight(scheme.primary) : toLighter(scheme.primary), 1};
    return {selected ? scheme.primary : toSoft(scheme.onSurface), 1};
}

std::optional<QColor> CommonCard::getBackgroundColor(const ColorScheme &scheme, CommonCardType type,
                                                     bool selected) {
    // Selection does not fill a plain card; of the colours chosen here, only its border changes.
    if (type == CommonCardType::plain)
        return std::nullopt;
    if (selected)
        return orFallback(scheme.secondaryContainer, scheme.secondary);
    return orFallback(scheme.surfaceContainer, scheme.surface);
}

QSize CommonCard::sizeHint() const {
    return m_layout->totalSizeHint();
}

QSize CommonCard::minimumSizeHint() const {
    return m_layout->totalMinimumSize();
}

bool CommonCard::hasHeightForWidth() const {
    return m_layout->hasHeightForWidth();
}

// Passed on from the layout so that content whose height depends on its width, such as a header
// label of several lines, gets the room it needs.
int CommonCard::heightForWidth(int width) const {
    return m_layout->totalHeightForWidth(width);
}

// On a miss QAbstractButton ignores the mouse press, which then passes to the parent widget. A
// card without a handler thus never goes down under the pointer.
bool CommonCard::hitButton(const QPoint &pos) const {
    return isPressable() && rect().contains(pos);
}

void CommonCard::resizeEvent(QResizeEvent *) {
    syncOverlay();
}

void CommonCard::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    paintCardShape(painter, QRectF(rect()), colorScheme(this), states(), m_options.isSelected,
                   m_options.type, m_options.radius);
}

void paintCardShape(QPainter &painter, const QRectF &rect, const ColorScheme &scheme,
                    const CardStates &states, bool selected, CommonCardType type, double radius) {
    const CardBorder border = CommonCard::getBorderSide(scheme, states, selected);
    CardShapeLook look;
    // A missing background becomes an invalid colour, which drawCardLook() takes as no fill.
    look.fill = CommonCard::getBackgroundColor(scheme, type, selected).value_or(QColor());
    look.border = border.color;
    look.borderWidth = border.width;
    // The state's lighter border alone is too faint to find the keyboard by:
    // a focused card (the keyboard brought it there) also gets the kit's ring.
    if (states.focused)
        look.ring = scheme.primary;
    look.radius = radius;
    paintCardLook(painter, rect, look);
}

} // namespace tw
