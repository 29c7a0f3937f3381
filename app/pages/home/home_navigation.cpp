/*
 * Draws the page buttons and keeps them in step with the page that is really shown. A click runs
 * from a destination's clicked signal to the lambda connected in rebuild, which restores the old
 * selection with sync and then emits destinationChosen; the mark moves when the owner answers with
 * setCurrentIndex. HomeNavigation holds the index and the label setting, and sync copies both to
 * the destinations, so a setter that changes either has to end in sync. The label texts sit in a
 * NavigationLabels held by reference, which is emptied on a language change before the
 * destinations read it again.
 */
#include "pages/home/home_navigation.h"

#include "l10n/app_localizations.h"
#include "l10n/run_time_keys.h"
#include "widgets/context.h"
#include "widgets/icons.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace tw {

namespace {

constexpr int kCacheLimit = 50;

QFont labelFont(const QWidget *widget, int pixelSize, bool bold) {
    QFont font = widget->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

} // namespace

QString NavigationLabels::labelOf(PageLabel label) {
    // The map is emptied as a whole, not entry by entry: with 50 labels in it, the next call
    // clears it even if it holds the wanted one, and goes on with a single entry. The check stands
    // before constFind because clearing would leave that iterator dangling.
    if (m_labels.size() >= kCacheLimit)
        m_labels.clear();
    auto found = m_labels.constFind(label);
    if (found == m_labels.constEnd())
        found = m_labels.insert(label, pageTitle(label));
    return *found;
}

NavigationDestination::NavigationDestination(const NavigationItem &item, Look look,
                                             NavigationLabels &labels, QWidget *parent)
    : QAbstractButton(parent)
    , m_label(item.label)
    , m_icon(item.icon)
    , m_look(look)
    , m_labels(labels) {
    // Exclusive, so a screen reader hears one selected page among the others.
    setCheckable(true);
    // Qt applies this among buttons with the same parent, so it relies on rebuild putting the
    // destinations directly into m_strip.
    setAutoExclusive(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    applyLabel();
}

// Runs at construction and on each language change. Screen reader name and tooltip carry the full
// text, since paintEvent may cut the drawn label short.
void NavigationDestination::applyLabel() {
    const QString text = m_labels.labelOf(m_label);
    setText(text);
    setAccessibleName(text);
    setToolTip(text);
}

void NavigationDestination::setSelected(bool selected) {
    // setChecked calls checkStateSet, which takes a check made while this flag is up as the bar's
    // own doing. Without the flag, marking the current page would queue a click and choose that
    // page again.
    const QScopedValueRollback selecting(m_selecting, true);
    setChecked(selected);
    if (!selected)
        return;
    // Tab into the bar lands on the page shown, as in any group of exclusive
    // buttons; Qt keeps the stop on the one last focused, which is stale
    // when the page changed without the bar (a link, a screen reader).
    if (auto *bar = findAncestor<HomeNavigation>(this))
        for (NavigationDestination *destination : bar->destinations())
            destination->setFocusPolicy(destination == this ? Qt::StrongFocus : Qt::ClickFocus);
}

// Qt calls this during a click, and the base version would check the button at once. With it
// empty, a click emits clicked and leaves the checked state alone.
void NavigationDestination::nextCheckState() {
    // A click does not select: the bar follows the page once it changed.
}

void NavigationDestination::checkStateSet() {
    QAbstractButton::checkStateSet();
    // Unchecked as the exclusive group moves on: nothing to open.
    if (m_selecting || !isChecked())
        return;
    // Checked from outside, as a screen reader's Toggle action does: open the
    // page as a click would, once the check is done.
    QPointer<NavigationDestination> self(this);
    // Queued because checkStateSet runs inside setChecked, before Qt has finished moving the
    // exclusive check. The later click goes the usual way: sync puts the mark back on the old
    // page, then destinationChosen asks for this one.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                self->click();
        },
        Qt::QueuedConnection);
}

void NavigationDestination::setShowsLabel(bool shows) {
    // sync calls this for each destination every time, so an unchanged value must not cost a new
    // layout and repaint.
    if (m_showsLabel == shows)
        return;
    m_showsLabel = shows;
    updateGeometry();
    update();
}

QSize NavigationDestination::sizeHint() const {
    // The 8 px taken off are the margins of the strip's layout, 4 on each side: 65 - 8 = 57 high
    // on the bar, 88 - 8 = 80 wide on the rail. On the bar the width of 64 is just a hint, as the
    // destinations stretch to share the row.
    if (m_look == Look::bar)
        return {64, HomeNavigation::kBarHeight - 8};
    return {HomeNavigation::kRailWidth - 8, m_showsLabel ? 64 : 48};
}

void NavigationDestination::changeEvent(QEvent *event) {
    if (event->type() == QEvent::LanguageChange)
        applyLabel();
    QAbstractButton::changeEvent(event);
}

void NavigationDestination::focusInEvent(QFocusEvent *event) {
    // The focus ring shows only when the keyboard brought the focus here.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason ||
                      event->reason() == Qt::BacktabFocusReason ||
                      event->reason() == Qt::OtherFocusReason;
    QAbstractButton::focusInEvent(event);
}

// Arrows move the focus without opening a page; Enter does that here, and Space is left to the
// base class. The rail listens to Up and Down, the bar to Left and Right, swapped in a
// right-to-left layout so that the focus follows the key on the screen.
void NavigationDestination::keyPressEvent(QKeyEvent *event) {
    auto *bar = findAncestor<HomeNavigation>(this);
    int step = 0;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    if (m_look == Look::rail) {
        if (event->key() == Qt::Key_Up)
            step = -1;
        else if (event->key() == Qt::Key_Down)
            step = 1;
    } else {
        if (event->key() == Qt::Key_Left)
            step = rtl ? 1 : -1;
        else if (event->key() == Qt::Key_Right)
            step = rtl ? -1 : 1;
    }
    if (step != 0 && bar) {
        const QList<NavigationDestination *> all = bar->destinations();
        const qsizetype at = all.indexOf(this);
        const qsizetype next = at + step;
        // At either end the focus stays put: from index 3 of 4, a step of 1 gives 4, which is out
        // of range. setFocus ignores the focus policy, so the arrows also reach destinations that
        // setSelected left with ClickFocus. The reason passed is one that focusInEvent counts as
        // keyboard focus, so the ring shows.
        if (at >= 0 && next >= 0 && next < all.size())
            all[next]->setFocus(Qt::OtherFocusReason);
        // Accepted even when the focus could not move, so that neither the base button nor a
        // parent acts on the arrow.
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

// Splits the height between circle, gap and label. On the bar, 57 px high with text 15 px high,
// the circle gets 57 - 4 - 15 - 4 = 34, starts at 2 and ends at 36, and the label runs from 40 to
// 55. On the rail with labels, 64 px leave 41, which is capped at 40; without labels, 48 px leave
// 44, again capped at 40.
NavigationDestination::Boxes NavigationDestination::boxes() const {
    const bool labelled = m_look == Look::bar || m_showsLabel;
    const int textHeight = labelled ? QFontMetrics(labelFontNow()).height() : 0;
    const int gap = labelled ? 4 : 0;
    // The bar is lower than the rail's labelled destinations: there the
    // circle gives way, keeping room for the label and the focus ring.
    constexpr int kRingRoom = 2;
    const int circle = std::clamp(height() - gap - textHeight - 2 * kRingRoom, 24, 40);
    const int top = std::max(kRingRoom, (height() - circle - gap - textHeight) / 2);
    Boxes boxes;
    boxes.circle = QRectF((width() - circle) / 2.0, top, circle, circle);
    if (labelled)
        boxes.label = QRectF(2, boxes.circle.bottom() + gap, width() - 4, textHeight);
    return boxes;
}

// Shared by boxes and paintEvent, so the height measured is that of the font drawn. It depends on
// the checked state, so the circle on the bar can change size with the selection.
QFont NavigationDestination::labelFontNow() const {
    const bool selected = isChecked();
    return m_look == Look::bar ? labelFont(this, selected ? 12 : 11, selected)
                               : labelFont(this, 12, selected);
}

void NavigationDestination::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme &scheme = colorScheme(this);
    const bool selected = isChecked();
    const QFont font = labelFontNow();
    const Boxes where = boxes();
    const QRectF circleBox = where.circle;
    if (selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(scheme.primaryContainer);
        painter.drawEllipse(circleBox);
    } else if (underMouse()) {
        QColor hover = scheme.onSurface;
        hover.setAlphaF(0.08f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(hover);
        painter.drawEllipse(circleBox);
    }
    paintIcon(painter, circleBox, m_icon, selected ? scheme.primary : scheme.onSurfaceVariant,
              selected ? 22 : 20);
    if (!where.label.isEmpty()) {
        painter.setFont(font);
        painter.setPen(selected ? scheme.primary : scheme.onSurfaceVariant);
        painter.drawText(where.label, Qt::AlignCenter,
                         QFontMetrics(font).elidedText(text(), Qt::ElideRight, width() - 4));
    }
    // The ring's line is 2 px wide and centred 2 px inside the edge, so it covers pixels 1 to 3
    // and is not clipped by the widget.
    if (hasFocus() && m_keyboardFocus) {
        QPen ring(scheme.primary, 2);
        painter.setPen(ring);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 12, 12);
    }
}

HomeNavigation::HomeNavigation(Look look, NavigationLabels &labels, QWidget *parent)
    : QWidget(parent)
    , m_look(look)
    , m_labels(labels) {
    // Created without a parent; setWidget on the rail and addWidget on the bar take it over.
    m_strip = new QWidget;
    if (look == Look::rail) {
        setFixedWidth(kRailWidth);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 8, 0, 8);
        column->setSpacing(8);
        m_scroll = new QScrollArea(this);
        m_scroll->setFrameShape(QFrame::NoFrame);
        // Lets the strip grow to the height of the viewport, which gives the stretches added in
        // rebuild room to centre the destinations. When they need more height than that, the area
        // scrolls.
        m_scroll->setWidgetResizable(true);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Otherwise the scroll area would be a Tab stop of its own beside the destinations.
        m_scroll->setFocusPolicy(Qt::NoFocus);
        m_scroll->viewport()->setAutoFillBackground(false);
        m_stripLayout = new QVBoxLayout(m_strip);
        m_stripLayout->setContentsMargins(4, 0, 4, 0);
        m_stripLayout->setSpacing(4);
        m_scroll->setWidget(m_strip);
        // After setWidget, which turns the fill on: the rail's own colour
        // shows through, top to bottom.
        m_strip->setAutoFillBackground(false);
        column->addWidget(m_scroll, 1);
        m_toggle = new IconButton(QStringLiteral("menu"), labelToggleName(), this);
        column->addWidget(m_toggle, 0, Qt::AlignHCenter);
        connect(m_toggle, &QAbstractButton::clicked, this, &HomeNavigation::labelToggleClicked);
    } else {
        setFixedHeight(kBarHeight);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(kBarInset, 0, kBarInset, 0);
        row->addWidget(m_strip);
        m_stripLayout = new QHBoxLayout(m_strip);
        m_stripLayout->setContentsMargins(8, 4, 8, 4);
        m_stripLayout->setSpacing(0);
    }
}

void HomeNavigation::setItems(const QList<NavigationItem> &items) {
    // Equal items keep their widgets, and with them the keyboard focus and hover. The owner can
    // therefore pass the list on every state change.
    if (items == m_items && !m_destinations.isEmpty())
        return;
    m_items = items;
    rebuild();
}

void HomeNavigation::rebuild() {
    // Deferred deletion keeps an old destination alive until control is back in the event loop,
    // which matters when the rebuild starts inside that destination's own clicked signal.
    for (NavigationDestination *old : std::as_const(m_destinations))
        old->deleteLater();
    m_destinations.clear();
    // takeAt hands over the layout item, so it has to be deleted here. That frees the wrapper or
    // stretch, not the destination widget inside it.
    while (QLayoutItem *item = m_stripLayout->takeAt(0))
        delete item;
    if (m_look == Look::rail)
        m_stripLayout->addStretch(1);
    for (int i = 0; i < m_items.size(); ++i) {
        auto *destination = new NavigationDestination(m_items[i], m_look, m_labels, m_strip);
        // The index is captured by value and stays right because a changed list replaces all
        // destinations together with their connections.
        connect(destination, &QAbstractButton::clicked, this, [this, i] {
            // The page changes through the controller; until then the old
            // destination stays selected.
            sync();
            emit destinationChosen(i);
        });
        m_stripLayout->addWidget(destination, m_look == Look::bar ? 1 : 0);
        m_destinations.append(destination);
    }
    if (m_look == Look::rail)
        m_stripLayout->addStretch(1);
    sync();
}

// May be called before there are items: the index is kept, and the sync at the end of rebuild
// applies it.
void HomeNavigation::setCurrentIndex(int index) {
    m_current = index;
    sync();
}

// Names what the next click will do, not the present state: while labels show, it is the text for
// hiding them.
QString HomeNavigation::labelToggleName() const {
    return m_showLabels ? appLocalizations().hideLabels() : appLocalizations().showLabels();
}

void HomeNavigation::setShowLabels(bool shows) {
    m_showLabels = shows;
    if (m_toggle) {
        m_toggle->setAccessibleName(labelToggleName());
        m_toggle->setToolTip(labelToggleName());
    }
    sync();
}

void HomeNavigation::sync() {
    for (int i = 0; i < m_destinations.size(); ++i) {
        m_destinations[i]->setSelected(i == m_current);
        m_destinations[i]->setShowsLabel(m_look == Look::bar || m_showLabels);
    }
}

void HomeNavigation::changeEvent(QEvent *event) {
    if (event->type() == QEvent::LanguageChange) {
        // Qt calls a parent's changeEvent before it passes the language change to the children, so
        // the destinations find an empty map and look up the new texts.
        m_labels.clear();
        if (m_toggle)
            m_toggle->setAccessibleName(labelToggleName());
    }
    QWidget::changeEvent(event);
}

void HomeNavigation::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme &scheme = colorScheme(this);
    if (m_look == Look::rail) {
        painter.fillRect(rect(), scheme.surfaceContainerLow);
        return;
    }
    // The bar: inset from the window's sides, top corners rounded.
    const QRectF box = QRectF(rect()).adjusted(kBarInset, 0, -kBarInset, 0);
    // Starts at the bottom left and runs clockwise. Each top corner is a curve over 16 px whose
    // control point is the corner itself: in a bar 400 px wide the box spans 8 to 392, and the
    // left curve goes from (8, 16) to (24, 0).
    QPainterPath path;
    path.moveTo(box.bottomLeft());
    path.lineTo(box.left(), box.top() + 16);
    path.quadTo(box.topLeft(), QPointF(box.left() + 16, box.top()));
    path.lineTo(box.right() - 16, box.top());
    path.quadTo(box.topRight(), QPointF(box.right(), box.top() + 16));
    path.lineTo(box.bottomRight());
    path.closeSubpath();
    painter.fillPath(path, scheme.surfaceContainer);
}

} // namespace tw
