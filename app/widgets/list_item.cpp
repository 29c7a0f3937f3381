/*
 * Builds a settings row from a delegate and turns every tap on it into that delegate's action.
 * ListItem owns one tile, a ListRow that lays out leading, texts and trailing, and apply() fits
 * the tile to the current delegate. Clicks on the tile, its switch or its radio mark all end in
 * onTileTap(), which picks the action by the delegate's kind. Switch and radio rows only report a
 * choice; the new state shows once the owner calls setDelegate(), which runs apply() again.
 */
#include "widgets/list_item.h"

#include "widgets/base_navigator.h"
#include "widgets/context.h"
#include "widgets/dialogs.h"
#include "widgets/input_dialog.h"
#include "widgets/kit_accessibility.h"
#include "widgets/open_container.h"
#include "widgets/options_dialog.h"
#include "widgets/scaffold.h"
#include "widgets/sheets.h"
#include "widgets/start_label.h"
#include "widgets/state_layer.h"
#include "widgets/switch.h"
#include "widgets/theme.h"
#include "widgets/widget_text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace tw {

namespace {

constexpr int kDefaultTitleGap = 16;
constexpr int kTrailingGap = 16;
constexpr int kOneLineHeight = 56;
constexpr int kTwoLineHeight = 72;
constexpr int kRadioBox = 32;

// Takes its arguments by value because it outlives the call that starts it: the row may be
// destroyed while the dialog is open. The QPointer is then null after the wait and the answer is
// dropped.
[[nodiscard]] QCoro::Task<void> askInput(QPointer<QWidget> row, InputDelegate delegate) {
    if (!row)
        co_return;
    auto *dialog =
        new InputDialog(delegate.title, delegate.value, delegate.suffixText, delegate.resetValue);
    QCoro::Task<std::optional<QString>> pending = showCommonDialog<QString>(row, dialog);
    const std::optional<QString> result = co_await pending;
    if (row && delegate.onChanged)
        delegate.onChanged(result);
}

// Works like askInput(), but the answer is an index into the delegate's texts. No index is passed
// on as it is, so the callback also hears of a dismissed dialog.
[[nodiscard]] QCoro::Task<void> askOption(QPointer<QWidget> row, OptionsRow delegate) {
    if (!row)
        co_return;
    auto *dialog = new OptionsDialog(delegate.title, delegate.texts, delegate.selectedIndex);
    QCoro::Task<std::optional<int>> pending = showCommonDialog<int>(row, dialog);
    const std::optional<int> result = co_await pending;
    if (row && delegate.onChanged)
        delegate.onChanged(result);
}

} // namespace

QWidget *listText(const QString &text) {
    auto *label = new StartLabel(text);
    label->setWordWrap(true);
    return label;
}

ListRow::ListRow(QWidget *parent)
    : PaintedButton(QString(), parent)
    , m_row(new QHBoxLayout(this)) {
    m_row->setSpacing(0);
    m_row->setContentsMargins(m_insets);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Texts inside take the window's text colour, not a button's.
    setBackgroundRole(QPalette::Window);
    setForegroundRole(QPalette::WindowText);
    // A row starts without an action: this gives it no keyboard focus and an arrow cursor until a
    // tap is set.
    setOnTap(nullptr);
    connect(&theme(), &Theme::changed, this, &ListRow::styleText);
}

// Puts a widget in one of the four slots and makes it a child of the row. The widget it replaces
// is hidden, not deleted, and only if it still belongs to this row, since it may have been moved
// elsewhere meanwhile. Setting the same widget again returns early, so apply() can repeat its
// calls without a new layout.
void ListRow::replace(QPointer<QWidget> &slot, QWidget *widget) {
    if (slot == widget)
        return;
    if (slot && slot->parent() == this)
        slot->hide();
    slot = widget;
    if (widget) {
        widget->setParent(this);
        widget->show();
    }
    rebuild();
}

void ListRow::setLeading(QWidget *leading) {
    replace(m_leading, leading);
}

void ListRow::setTitle(QWidget *title) {
    replace(m_title, title);
}

void ListRow::setSubtitle(QWidget *subtitle) {
    replace(m_subtitle, subtitle);
}

void ListRow::setTrailing(QWidget *trailing) {
    replace(m_trailing, trailing);
}

void ListRow::setInsets(const QMargins &insets) {
    m_insets = insets;
    m_row->setContentsMargins(insets);
    updateGeometry();
}

void ListRow::setTitleAlignment(ListTileTitleAlignment alignment) {
    m_alignment = alignment;
    rebuild();
}

void ListRow::setHorizontalTitleGap(std::optional<int> gap) {
    m_titleGap = gap;
    rebuild();
}

int ListRow::horizontalTitleGap() const {
    // Only an unset gap falls back to 16; an explicit 0 stays 0.
    return m_titleGap.value_or(kDefaultTitleGap);
}

void ListRow::setOnTap(std::function<void()> onTap) {
    m_onTap = std::move(onTap);
    const bool tappable = bool(m_onTap);
    setFocusPolicy(tappable ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Drops the connection of an earlier call. apply() comes here at each delegate change, and
    // without this one click would run the tap several times.
    disconnect(this, &QAbstractButton::clicked, this, nullptr);
    if (tappable)
        connect(this, &QAbstractButton::clicked, this, [this] {
            // A copy: the tap may give the tile a new one.
            const std::function<void()> tap = m_onTap;
            if (tap)
                tap();
        });
    update();
}

void ListRow::rebuild() {
    // Empties the layout, including the nested text column, before it is filled again. Deleting a
    // layout item does not delete its widget, so the slot widgets survive and are added back
    // below.
    while (QLayoutItem *item = m_row->takeAt(0)) {
        if (QLayout *inner = item->layout()) {
            while (QLayoutItem *innerItem = inner->takeAt(0))
                delete innerItem;
        }
        delete item;
    }
    const Qt::Alignment side =
        m_alignment == ListTileTitleAlignment::center ? Qt::AlignVCenter : Qt::AlignTop;
    // Outside centre alignment the 8 counts twice for the texts: once in the row's top margin and
    // once in the text column. With a top inset of 0, leading and trailing start at 8 and the
    // title at 16.
    const int topPad = m_alignment == ListTileTitleAlignment::center ? 0 : 8;
    if (m_leading) {
        m_row->addWidget(m_leading, 0, side);
        m_row->addSpacing(horizontalTitleGap());
    }
    auto *text = new QVBoxLayout;
    text->setSpacing(0);
    text->setContentsMargins(0, topPad, 0, topPad);
    // This stretch and the one after the texts share the spare height and centre them; without it
    // the last one alone pushes the texts to the top.
    if (m_alignment == ListTileTitleAlignment::center)
        text->addStretch(1);
    if (m_title)
        text->addWidget(m_title);
    if (m_subtitle)
        text->addWidget(m_subtitle);
    text->addStretch(1);
    m_row->addLayout(text, 1);
    if (m_trailing) {
        m_row->addSpacing(kTrailingGap);
        m_row->addWidget(m_trailing, 0, side);
    }
    m_row->setContentsMargins(m_insets.left(), m_insets.top() + topPad, m_insets.right(),
                              m_insets.bottom());
    setAccessibleName(widgetText(m_title));
    setAccessibleDescription(widgetText(m_subtitle));
    // Must follow setAccessibleName(), because it copies the row's name to the marks.
    nameMarks();
    // Layouts ask the tile's own layout for its height: the floor goes here.
    setMinimumHeight(minimumHeight());
    // Widgets that have just entered a slot get their font and colours here, before the new
    // geometry is announced, since the font affects their height.
    styleText();
    updateGeometry();
}

void ListRow::nameMarks() {
    // A switch or radio mark in the row is named by the row: a screen reader
    // that reaches the mark itself hears what it switches.
    const QString name = accessibleName();
    for (QWidget *part : {m_leading.data(), m_trailing.data()}) {
        if (!part)
            continue;
        // The search covers descendants only, which finds a radio mark inside its box. A switch is
        // the trailing widget itself, so the part is added to the list too.
        QList<QAbstractButton *> marks = part->findChildren<QAbstractButton *>();
        if (auto *self = qobject_cast<QAbstractButton *>(part))
            marks.prepend(self);
        // Other buttons in these slots keep their own names, as they may do something different
        // from the row.
        for (QAbstractButton *mark : marks)
            if (qobject_cast<Switch *>(mark) || qobject_cast<RadioMark *>(mark))
                mark->setAccessibleName(name);
    }
}

void ListRow::styleText() {
    const ColorScheme &scheme = colorScheme(this);
    const TextTheme &texts = textTheme(this);
    // Sets three palette roles because labels, text views and buttons each read a different one
    // for their text. An empty slot is skipped.
    auto style = [](QWidget *widget, const QFont &font, const QColor &color) {
        if (!widget)
            return;
        widget->setFont(font);
        QPalette palette = widget->palette();
        palette.setColor(QPalette::WindowText, color);
        palette.setColor(QPalette::Text, color);
        palette.setColor(QPalette::ButtonText, color);
        widget->setPalette(palette);
    };
    style(m_title, texts.bodyLarge.font, isEnabled() ? scheme.onSurface : scheme.outline);
    style(m_subtitle, texts.bodyMedium.font, scheme.onSurfaceVariant);
}

int ListRow::minimumHeight() const {
    return m_subtitle ? kTwoLineHeight : kOneLineHeight;
}

QSize ListRow::sizeHint() const {
    const QSize inner = m_row->totalSizeHint();
    // The floor applies to the height alone: without a subtitle, contents 40 high give 56, and
    // contents 90 high give 90.
    return {inner.width(), std::max(minimumHeight(), inner.height())};
}

QSize ListRow::minimumSizeHint() const {
    const QSize inner = m_row->totalMinimumSize();
    return {inner.width(), std::max(minimumHeight(), inner.height())};
}

bool ListRow::hasHeightForWidth() const {
    return m_row->hasHeightForWidth();
}

// Wrapped texts grow taller as the row gets narrower, so the height is asked for the given width
// and then held to the floor: with a subtitle, a needed 60 becomes 72 and a needed 84 stays 84.
int ListRow::heightForWidth(int width) const {
    const int inner = m_row->hasHeightForWidth() ? m_row->totalHeightForWidth(width)
                                                 : m_row->totalSizeHint().height();
    return std::max(minimumHeight(), inner);
}

// Without a tap no point counts as a hit, so the mouse cannot press a plain row.
bool ListRow::hitButton(const QPoint &pos) const {
    return isTappable() && rect().contains(pos);
}

void ListRow::paintEvent(QPaintEvent *) {
    if (!isTappable())
        return;
    QPainter painter(this);
    QPainterPath shape;
    shape.addRect(QRectF(rect()));
    paintStateLayer(painter, shape, colorScheme(this).onSurface, *this);
    // The layer alone differs from the row around it by barely more than
    // hover does: the keyboard's row gets the primary ring, inside its edges
    // so that the rows beside it do not cover it.
    if (showsFocus() && isEnabled()) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath ring;
        ring.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
        paintFocusRing(painter, ring, colorScheme(this).primary);
    }
}

void ListRow::keyPressEvent(QKeyEvent *event) {
    // Up and Down walk the focus chain like Shift+Tab and Tab. The event ends here, so the base
    // button does not handle the arrows as well.
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        focusNextPrevChild(event->key() == Qt::Key_Down);
        return;
    }
    PaintedButton::keyPressEvent(event);
}

void ListRow::changeEvent(QEvent *event) {
    // Colours are looked up through the widget, so a move to another parent can change them, and
    // the title's colour depends on whether the row is enabled.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::EnabledChange)
        styleText();
    PaintedButton::changeEvent(event);
}

ListItem::ListItem(const ListItemOptions &options, RowDelegate delegate, QWidget *parent)
    : QWidget(parent)
    , m_options(options)
    , m_delegate(std::move(delegate))
    , m_layout(new QVBoxLayout(this))
    , m_tile(new ListRow(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_tile->setInsets(options.insets);
    m_tile->setTitleAlignment(options.titleAlignment);
    m_tile->setHorizontalTitleGap(options.horizontalTitleGap);
    m_tile->setTitle(options.title);
    m_tile->setSubtitle(options.subtitle);
    // Leading and trailing are left to apply(), because a radio or switch delegate claims one of
    // those slots for its control.
    apply();
}

ListItem::~ListItem() = default;

void ListItem::setDelegate(RowDelegate delegate) {
    m_delegate = std::move(delegate);
    apply();
}

void ListItem::setLeading(QWidget *leading) {
    // The widget is only remembered while a radio row shows its mark in this slot; it appears once
    // the delegate is of another kind. Trailing works the same way with a switch.
    m_options.leading = leading;
    apply();
}

void ListItem::setTitle(QWidget *title) {
    m_options.title = title;
    m_tile->setTitle(title);
}

void ListItem::setSubtitle(QWidget *subtitle) {
    m_options.subtitle = subtitle;
    m_tile->setSubtitle(subtitle);
}

void ListItem::setTrailing(QWidget *trailing) {
    m_options.trailing = trailing;
    apply();
}

void ListItem::setOnTap(std::function<void()> onTap) {
    m_options.onTap = std::move(onTap);
    apply();
}

OpenContainer *ListItem::openContainer() const {
    return m_container;
}

Switch *ListItem::switchControl() const {
    return m_switch;
}

RadioMark *ListItem::radioMark() const {
    return m_radio;
}

// Runs the row's action from code on the same path as a click, without asking whether the tile is
// tappable.
void ListItem::tap() {
    onTileTap();
}

// Brings the tile in line with the delegate and the options. Controls of another kind are removed
// first, then slots, checked state and tap are set, and last the tile is placed directly or inside
// a container. Controls that still fit are kept and updated, so repeated calls do not recreate
// them.
void ListItem::apply() {
    const RowDelegate::Kind &kind = m_delegate.kind();
    const bool open = std::holds_alternative<OpenDelegate>(kind);
    const auto *switchRow = m_delegate.as<SwitchDelegate>();
    const auto *radioRow = m_delegate.as<RadioRow>();

    // What another kind added goes.
    if (!switchRow && m_switch) {
        // The slot is cleared before the switch is deleted. Otherwise its pointer would turn null
        // by itself, a later call with null would look like no change, and the layout would keep
        // the trailing gap.
        m_tile->setTrailing(nullptr);
        delete m_switch;
    }
    if (!radioRow && m_radioBox) {
        m_tile->setLeading(nullptr);
        delete m_radioBox;
    }
    if (!open && m_container) {
        m_layout->removeWidget(m_container);
        // The tile lives inside the container by now and must come back to this item first, or it
        // would be destroyed along with the container.
        m_tile->setParent(this);
        m_container->hide();
        m_container->deleteLater();
        m_container = nullptr;
        // This action belongs to the container that is going away, so it must not be called any
        // more.
        m_growIntoPage = nullptr;
    }

    // Leading and trailing: the row's own unless the kind puts its control there.
    if (radioRow) {
        if (!m_radioBox) {
            m_radioBox = new QWidget;
            m_radioBox->setFixedSize(kRadioBox, kRadioBox);
            m_radio = new RadioMark(radioRow->selected, nullptr, m_radioBox);
            m_radio->setFocusPolicy(Qt::NoFocus); // the row takes the keyboard
            m_radio->setGeometry(0, 0, kRadioBox, kRadioBox);
        }
        m_radio->setSelected(radioRow->selected);
        m_radio->setOnPressed([this] { onTileTap(); });
        m_tile->setLeading(m_radioBox);
    } else {
        m_tile->setLeading(m_options.leading);
    }
    if (switchRow) {
        if (!m_switch) {
            m_switch = new Switch(switchRow->value, nullptr);
            m_switch->setFocusPolicy(Qt::NoFocus); // the row takes the keyboard
        }
        m_switch->setValue(switchRow->value);
        // The value the switch reports is ignored: a click on it takes the row's own path, which
        // negates the delegate's value.
        m_switch->setOnChanged([this](bool) { onTileTap(); });
        m_tile->setTrailing(m_switch);
    } else {
        m_tile->setTrailing(m_options.trailing);
    }

    // Switch and radio rows tell assistive technology their state.
    m_tile->setCheckable(switchRow || radioRow);
    setReadAsRadio(m_tile, radioRow != nullptr);
    // Comes after setCheckable(), since a button that is not checkable ignores setChecked().
    m_tile->setChecked(switchRow ? switchRow->value : (radioRow && radioRow->selected));

    const bool plain = std::holds_alternative<Delegate>(kind);
    // Only a plain row without an action is untappable. Other kinds take focus and clicks even
    // when their callback is empty.
    if (plain && !m_options.onTap)
        m_tile->setOnTap(nullptr);
    else
        m_tile->setOnTap([this] { onTileTap(); });

    if (open && !m_container) {
        m_layout->removeWidget(m_tile);
        // The first function hands over the existing tile as the closed side and keeps the open
        // action for openPage(). The second builds the page. The container stays when one open
        // delegate follows another.
        m_container = new OpenContainer(
            [this](QWidget *parent, OpenContainer::OpenAction openAction) {
                m_growIntoPage = std::move(openAction);
                m_tile->setParent(parent);
                m_tile->show();
                return static_cast<QWidget *>(m_tile);
            },
            [this](QWidget *parent, OpenContainer::CloseAction close) -> QWidget * {
                // Reads the delegate when the page is built, not when the container was made, so a
                // later setDelegate() decides the content and title.
                const auto *d = m_delegate.as<OpenDelegate>();
                QWidget *body = d && d->content ? d->content() : new QWidget;
                const SheetTitle title = d ? d->title : SheetTitle();
                CommonScaffold *page = CommonScaffold::open(
                    body, title.text(), [close] { close({}); }, parent);
                followLanguage(page, title, [page](const QString &text) { page->retitle(text); });
                return page;
            },
            this);
        m_layout->addWidget(m_container);
    } else if (!open && m_layout->indexOf(m_tile) < 0) {
        // Reached when the tile is new or has just left a container; the index check keeps it from
        // being added twice.
        m_layout->addWidget(m_tile);
    }
    updateGeometry();
}

void ListItem::onTileTap() {
    // A copy: what the callbacks do may give the row a new delegate.
    const RowDelegate delegate = m_delegate;
    std::visit(
        [this](const auto &d) {
            using D = std::decay_t<decltype(d)>;
            // The option's own onTap counts for this kind alone; rows of other kinds do not call
            // it.
            if constexpr (std::is_same_v<D, Delegate>) {
                if (m_options.onTap)
                    m_options.onTap();
            } else if constexpr (std::is_same_v<D, OpenDelegate>) {
                // Passed by value, so the action stays alive while it runs even if a new delegate
                // clears the member.
                openPage(m_growIntoPage);
            } else if constexpr (std::is_same_v<D, SwitchDelegate>) {
                // A row showing true reports false and goes on showing true until its owner sets a
                // new delegate.
                if (d.onChanged)
                    d.onChanged(!d.value);
            } else if constexpr (std::is_same_v<D, RadioRow>) {
                if (d.choose)
                    d.choose();
            } else if constexpr (std::is_same_v<D, OptionsRow>) {
                // The task is let go and carries on by itself. It works on its own copy of the
                // delegate, as the one here ends with this function.
                QCoro::Task<void> detached = askOption(this, d);
            } else if constexpr (std::is_same_v<D, InputDelegate>) {
                QCoro::Task<void> detached = askInput(this, d);
            }
        },
        delegate.kind());
}

void ListItem::openPage(std::function<void()> growIntoPage) {
    const auto *d = m_delegate.as<OpenDelegate>();
    if (!d)
        return;
    // In mobile view the container does the opening and builds the body through its page function.
    // Without a grow action nothing opens; there is no fallback to an extend page.
    if (currentViewMode(Navigator::of(this)) == ViewMode::mobile) {
        if (growIntoPage)
            growIntoPage();
        return;
    }
    // Other views build the body here, anew for each opening, and an empty content function gives
    // a blank page.
    QWidget *body = d->content ? d->content() : new QWidget;
    showExtendPage(this, body, d->title, d->extendPageWidth, d->isBlur, d->isScaffold);
}

} // namespace tw
