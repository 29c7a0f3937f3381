/*
 * Lays out a page: an app bar that fades between a normal and a search bar, a keyword row, the
 * body, a bottom bar and a floating button placed by hand. Changes to the bar go through
 * setAppBarState, which stores the new state, rebuilds the actions and then switches bars. Widgets
 * a page hands in are borrowed: lend records their parent, and giveBack returns them once the
 * stored state no longer shows them. That is why state must be stored before anything is rebuilt
 * or released.
 */
#include "widgets/scaffold.h"

#include "widgets/app_bar_action.h"

#include "l10n/app_localizations.h"
#include "log/spawn_logged.h"
#include "widgets/chip.h"
#include "widgets/context.h"
#include "widgets/dialogs.h"
#include "widgets/fade_box.h"
#include "widgets/flow_layout.h"
#include "widgets/icons.h"
#include "widgets/linear_progress.h"
#include "widgets/navigator.h"
#include "widgets/start_label.h"
#include "widgets/toolkit_texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace tw {

namespace {

// The app bar's area: the bar fills it, the loading bar runs along its
// lower edge.
class AppBarArea : public QWidget {
public:
    explicit AppBarArea(QWidget *parent)
        : QWidget(parent) {
        setFixedHeight(CommonScaffold::kAppBarHeight);
    }
    QWidget *bar = nullptr;
    QWidget *loading = nullptr;

protected:
    // Both children are placed by hand because they overlap, which a box layout would not allow.
    // The loading strip takes the lowest 4 pixels: in an area 56 high it starts at 52.
    void resizeEvent(QResizeEvent *) override {
        if (bar)
            bar->setGeometry(rect());
        if (loading)
            loading->setGeometry(0, height() - 4, width(), 4);
    }
};

// The search bar's own look: white or grey 900 behind plain text, grey icons.
class SearchBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        const bool dark = colorScheme(this).brightness == Brightness::dark;
        painter.fillRect(rect(), dark ? QColor(0xFF212121) : QColor(Qt::white));
    }
};

const QColor kSearchIconColor(0xFF9E9E9E);

} // namespace

CommonScaffold::CommonScaffold(const Options &options, QWidget *parent)
    : QWidget(parent)
    , m_title(options.title)
    , m_body(options.body)
    , m_leading(options.leading)
    , m_impliesLeading(options.automaticallyImplyLeading) {
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);

    auto *root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    if (options.sideNavigation)
        root->addWidget(options.sideNavigation);

    m_frame = new QWidget(this);
    // The floating button is in no layout, so the frame's size and layout changes are watched to
    // place it again.
    m_frame->installEventFilter(this);
    root->addWidget(m_frame, 1);
    auto *column = new QVBoxLayout(m_frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // App bar.
    auto *area = new AppBarArea(m_frame);
    m_appBarArea = area;
    m_barSwitcher = new FadeBox(area);
    area->bar = m_barSwitcher;
    m_loadingBar = new LinearProgress(area);
    m_loadingBar->hide();
    area->loading = m_loadingBar;
    column->addWidget(area);

    m_normalBar = new QWidget(m_barSwitcher);
    m_normalBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *normalRow = new QHBoxLayout(m_normalBar);
    normalRow->setContentsMargins(0, 0, 8, 0);
    normalRow->setSpacing(0);
    m_leadingSlot = new QHBoxLayout;
    m_leadingSlot->setContentsMargins(4, 0, 4, 0);
    normalRow->addLayout(m_leadingSlot);
    normalRow->addSpacing(12);
    m_titleLabel = new StartLabel(m_title, m_normalBar);
    m_titleLabel->setFont(textTheme(this).titleLarge.font);
    // The title's own width is ignored, so a long title cannot widen the page; it gets what the
    // leading control and the actions leave over.
    m_titleLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    normalRow->addWidget(m_titleLabel, 1);
    m_actionRow = new QHBoxLayout;
    m_actionRow->setSpacing(4);
    normalRow->addLayout(m_actionRow);

    m_searchButton =
        new IconButton(QStringLiteral("search"), appLocalizations().search(), m_normalBar);
    m_searchButton->hide();
    connect(m_searchButton, &QAbstractButton::clicked, this, &CommonScaffold::enterSearching);
    m_impliedBack =
        new IconButton(QStringLiteral("arrow_back"), toolkitText(ToolkitText::back), m_normalBar);
    m_impliedBack->setMirroredInRightToLeft(true);
    m_impliedBack->hide();
    connect(m_impliedBack, &QAbstractButton::clicked, this, [this] { requestRouteClose(this); });

    m_searchBar = new SearchBar(m_barSwitcher);
    m_searchBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_searchBar->hide();
    auto *searchRow = new QHBoxLayout(m_searchBar);
    searchRow->setContentsMargins(4, 0, 8, 0);
    searchRow->setSpacing(4);
    auto *exitSearch =
        new IconButton(QStringLiteral("arrow_back"), toolkitText(ToolkitText::back), m_searchBar);
    exitSearch->setMirroredInRightToLeft(true);
    exitSearch->setIconColor(kSearchIconColor);
    connect(exitSearch, &QAbstractButton::clicked, this, &CommonScaffold::exitSearching);
    m_searchField = new QLineEdit(m_searchBar);
    m_searchField->setFrame(false);
    m_searchField->setPlaceholderText(appLocalizations().search());
    m_searchField->setAccessibleName(appLocalizations().search());
    m_searchField->setFont(textTheme(this).titleLarge.font);
    m_searchField->setStyleSheet(
        QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    // textEdited fires for the customer's typing only, not for setText. Code that empties the
    // field therefore calls the handler itself where the page should know, and stays silent where
    // it should not.
    connect(m_searchField, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_appBarState.onSearch && *m_appBarState.onSearch)
            (*m_appBarState.onSearch)(text);
    });
    auto *clear =
        new IconButton(QStringLiteral("close"), toolkitText(ToolkitText::clear), m_searchBar);
    clear->setIconColor(kSearchIconColor);
    connect(clear, &QAbstractButton::clicked, this, &CommonScaffold::clearSearch);
    searchRow->addWidget(exitSearch);
    searchRow->addWidget(m_searchField, 1);
    searchRow->addWidget(clear);

    m_barSwitcher->setChild(m_normalBar);
    // Focus waits until the fade has settled, and is taken only if search is still on by then.
    connect(m_barSwitcher, &FadeSwitcher::settled, this, [this] {
        if (m_appBarState.searching && m_searchField->isVisible())
            m_searchField->setFocus(Qt::OtherFocusReason);
    });

    // Keywords, content, bottom bar.
    m_keywordArea = new QWidget(m_frame);
    m_keywordFlow = new FlowLayout(m_keywordArea, 8, 8);
    m_keywordFlow->setContentsMargins(16, 16, 16, 16);
    m_keywordArea->hide();
    column->addWidget(m_keywordArea);
    if (m_body)
        column->addWidget(m_body, 1);
    else
        column->addStretch(1);
    m_bottomNavigationBar = options.bottomNavigationBar;
    if (m_bottomNavigationBar)
        column->addWidget(m_bottomNavigationBar);

    m_fabSlot = new FadeScaleBox(m_frame);
    // A replaced button goes back to its lender only when the slot lets go of it, not at the
    // moment it is replaced.
    connect(m_fabSlot, &FadeSwitcher::released, this, &CommonScaffold::giveBack);
    m_fabSlot->installEventFilter(this);

    if (options.actions) {
        m_hasOwnActions = true;
        m_ownActions = *options.actions;
        // Null entries may stay in this list; rebuildAppBar drops them when it gathers the
        // actions.
        for (QWidget *action : m_ownActions)
            if (action)
                action->setParent(m_normalBar);
    }
    m_closingActions = options.closingActions;
    m_closingActions.removeAll(nullptr);
    for (QWidget *action : std::as_const(m_closingActions))
        action->setParent(m_normalBar);
    if (m_leading)
        m_leading->setParent(m_normalBar);
    // Comes last, since it fills the action row and the leading slot and may show the search and
    // back buttons made above.
    rebuildAppBar();
}

CommonScaffold::~CommonScaffold() {
    // Controls the page lent go back to it, before the bar that shows them
    // (and this object's members) go.
    m_fabSlot->disconnect(this);
    // giveBack refuses a widget that is still shown, so the button and the bar state are emptied
    // first.
    m_floatingActionButton = nullptr;
    m_appBarState = CommonAppBarState{};
    // The loop runs over a copy of the keys, because giveBack takes entries out of m_lenders.
    const auto lent = m_lenders.keys();
    for (QWidget *widget : lent)
        giveBack(widget);
}

// The back button starts without a parent; the constructor adopts it as the leading control. An
// empty onBack leaves a button that does nothing.
CommonScaffold *CommonScaffold::open(QWidget *body, const QString &title,
                                     std::function<void()> onBack, QWidget *parent) {
    Options options;
    options.body = body;
    options.title = title;
    options.automaticallyImplyLeading = false;
    auto *back = new IconButton(QStringLiteral("arrow_back"), toolkitText(ToolkitText::back));
    back->setMirroredInRightToLeft(true);
    options.leading = back;
    auto *scaffold = new CommonScaffold(options, parent);
    connect(back, &QAbstractButton::clicked, scaffold, [onBack = std::move(onBack)] {
        if (onBack)
            onBack();
    });
    return scaffold;
}

// A new title stands for a new page, so what the former page set is dropped. The same title again
// changes nothing and keeps the actions, search and keywords; retitle changes the text alone.
void CommonScaffold::setTitle(const QString &title) {
    if (title == m_title)
        return;
    m_title = title;
    m_titleLabel->setText(title);
    // What belongs to the page goes; the loading bar stays.
    setAppBarState(CommonAppBarState{});
    setFloatingActionButton(nullptr);
    m_searchField->setText(QString()); // through the field only: onSearch is not told
    setKeywords({});
    // If keywords were cleared above, the notice of it is still queued and reads this handler when
    // it fires, so the former page does not hear of the clearing.
    m_onKeywordsUpdate = nullptr;
}

void CommonScaffold::retitle(const QString &title) {
    m_title = title;
    m_titleLabel->setText(title);
}

// Like the search setters, this copies the state and changes one field, so the rest of the bar is
// kept and setAppBarState can compare the whole.
void CommonScaffold::setActions(const QList<QWidget *> &actions) {
    CommonAppBarState next = m_appBarState;
    next.actions = appBarActions(actions);
    setAppBarState(next);
}

void CommonScaffold::setOnSearch(SearchHandlerHandle onSearch) {
    CommonAppBarState next = m_appBarState;
    next.onSearch = std::move(onSearch);
    setAppBarState(next);
}

void CommonScaffold::setOnSearch(SearchHandler onSearch) {
    // An empty function becomes a null handle, which takes the search button away. A handle
    // holding an empty function would still show it.
    setOnSearch(onSearch ? std::make_shared<const SearchHandler>(std::move(onSearch))
                         : SearchHandlerHandle());
}

void CommonScaffold::setAppBarState(const CommonAppBarState &state) {
    if (state == m_appBarState)
        return;
    // Compared before the state is overwritten; the bars switch only when searching itself
    // changed.
    const bool searchingChanged = state.searching != m_appBarState.searching;
    m_appBarState = state;
    rebuildAppBar();
    if (searchingChanged)
        m_barSwitcher->setChild(state.searching ? m_searchBar : m_normalBar);
    emit appBarStateChanged();
}

void CommonScaffold::setFloatingActionButton(QWidget *button) {
    if (button == m_floatingActionButton)
        return;
    // The lender is noted before the slot takes the button, while its parent is still the page's.
    if (button)
        lend(button);
    // Stored before the slot changes its child, so that giveBack no longer takes the former button
    // for one still shown.
    m_floatingActionButton = button;
    m_fabSlot->setChild(button);
    placeFloatingButton();
    emit floatingActionButtonChanged();
}

void CommonScaffold::addKeyword(const QString &keyword) {
    if (m_keywords.contains(keyword))
        return;
    setKeywords(m_keywords + QStringList{keyword});
}

void CommonScaffold::deleteKeyword(const QString &keyword) {
    const qsizetype index = m_keywords.indexOf(keyword);
    if (index < 0)
        return;
    QStringList next = m_keywords;
    // Removes the first match only; setKeywords accepts lists with repeats, and the others stay.
    next.removeAt(index);
    setKeywords(next);
}

void CommonScaffold::setKeywords(const QStringList &keywords) {
    if (keywords == m_keywords)
        return;
    m_keywords = keywords;
    rebuildKeywords();
    emit keywordsChanged(keywords);
}

// Two flags feed isLoading. Its value is read before and after the write, so a flag that leaves
// the result as it was neither touches the strip nor emits loadingChanged.
void CommonScaffold::setLoading(bool loading) {
    const bool was = isLoading();
    m_loading = loading;
    showLoading(was);
}

void CommonScaffold::setOutsideLoading(bool loading) {
    const bool was = isLoading();
    m_outsideLoading = loading;
    showLoading(was);
}

void CommonScaffold::showLoading(bool wasLoading) {
    const bool loading = isLoading();
    if (loading == wasLoading)
        return;
    m_loadingBar->setVisible(loading);
    m_loadingBar->raise();
    emit loadingChanged(loading);
}

QString CommonScaffold::searchText() const {
    return m_searchField->text();
}

QWidget *CommonScaffold::loadingBar() const {
    return m_loadingBar;
}

void CommonScaffold::enterSearching() {
    if (!m_appBarState.onSearch)
        return; // search exists only while the page offers it
    CommonAppBarState next = m_appBarState;
    next.searching = true;
    setAppBarState(next);
}

void CommonScaffold::exitSearching() {
    m_searchField->setText(QString());
    // setText does not raise textEdited, so the handler is told of the empty text here.
    if (m_appBarState.onSearch && *m_appBarState.onSearch)
        (*m_appBarState.onSearch)(QString());
    // Copied after the handler has run, so changes it made to the bar state are kept.
    CommonAppBarState next = m_appBarState;
    next.searching = false;
    setAppBarState(next);
}

// Works in two steps: with "abc" in the field, the first press empties it and tells the handler; a
// second press, on the empty field, leaves search without telling it again.
void CommonScaffold::clearSearch() {
    if (!m_searchField->text().isEmpty()) {
        m_searchField->setText(QString());
        if (m_appBarState.onSearch && *m_appBarState.onSearch)
            (*m_appBarState.onSearch)(QString());
        return;
    }
    CommonAppBarState next = m_appBarState;
    next.searching = false;
    setAppBarState(next);
}

// Notes who owned a widget before the bar or the slot took it. One already lent keeps its first
// owner, and the scaffold's own and closing actions are skipped because it holds them for good.
// The search button passes through here too, with m_normalBar as its owner, so giving it back just
// hides it there.
void CommonScaffold::lend(QWidget *widget) {
    if (!widget || m_lenders.contains(widget) || m_ownActions.contains(widget) ||
        m_closingActions.contains(widget))
        return;
    m_lenders.insert(widget, widget->parent());
    // The keys are raw pointers, so a widget deleted while lent must leave both containers before
    // a rebuild touches it.
    connect(widget, &QObject::destroyed, this, [this, widget] {
        m_lenders.remove(widget);
        m_shownActions.removeOne(widget);
    });
}

// Ignores null and widgets that were not lent, so it may be called for anything leaving the bar.
void CommonScaffold::giveBack(QWidget *widget) {
    if (!widget || !m_lenders.contains(widget))
        return;
    if (widget == m_floatingActionButton || appBarControls(m_appBarState.actions).contains(widget))
        return; // still shown
    const QPointer<QObject> owner = m_lenders.take(widget);
    // The next lend connects again; without this, each round would add another handler.
    disconnect(widget, &QObject::destroyed, this, nullptr);
    widget->hide();
    if (auto *ownerWidget = qobject_cast<QWidget *>(owner.data()))
        widget->setParent(ownerWidget);
    else
        widget->deleteLater(); // nobody else holds it
}

// Gathers the search button, then the page's actions or else the scaffold's own, then the closing
// actions. With search on, own action O and closing action C, page action A gives search, A, C;
// without A it gives search, O, C.
void CommonScaffold::rebuildAppBar() {
    QList<QWidget *> next;
    if (m_appBarState.onSearch)
        next.append(m_searchButton);
    if (!m_appBarState.actions.isEmpty())
        next += appBarControls(m_appBarState.actions);
    else if (m_hasOwnActions)
        next += m_ownActions;
    next += m_closingActions;
    next.removeAll(nullptr);

    // Giving a widget back deletes it later at the earliest, and its destroyed handler is cut, so
    // this list does not change during the loop.
    for (QWidget *old : std::as_const(m_shownActions)) {
        if (next.contains(old))
            continue;
        m_actionRow->removeWidget(old);
        old->hide();
        giveBack(old);
    }
    // Actions that stay are taken out as well, so that adding them all below gives the order of
    // the new list.
    for (QWidget *action : std::as_const(next))
        m_actionRow->removeWidget(action);
    for (QWidget *action : std::as_const(next)) {
        lend(action);
        action->setParent(m_normalBar);
        m_actionRow->addWidget(action);
        // Moving a widget to another parent hides it, so it has to be shown again.
        action->show();
    }
    m_shownActions = next;
    updateImpliedLeading();
}

// A given leading control wins. Otherwise the back arrow appears only when this page's route is
// not the navigator's first: with routes home and detail, detail gets it and home does not.
void CommonScaffold::updateImpliedLeading() {
    QWidget *leading = m_leading;
    if (!leading && m_impliesLeading) {
        Navigator *nav = Navigator::of(this);
        Route *route = nav ? nav->routeOf(this) : nullptr;
        if (route && !nav->routes().isEmpty() && nav->routes().constFirst() != route)
            leading = m_impliedBack;
    }
    // Runs on each route change, so an unchanged control is left in its slot.
    if (leading == m_leadingShown)
        return;
    if (m_leadingShown) {
        m_leadingSlot->removeWidget(m_leadingShown);
        m_leadingShown->hide();
    }
    m_leadingShown = leading;
    if (leading) {
        m_leadingSlot->addWidget(leading);
        leading->show();
    }
}

void CommonScaffold::rebuildKeywords() {
    // takeAt hands over the layout item, which must be deleted here; the chip is a separate object
    // and is not deleted with it.
    while (QLayoutItem *item = m_keywordFlow->takeAt(0)) {
        if (QWidget *chip = item->widget()) {
            chip->hide();
            chip->deleteLater(); // a chip may be the one being pressed
        }
        delete item;
    }
    for (const QString &keyword : std::as_const(m_keywords)) {
        auto *chip = new CommonChip(
            keyword, [this, keyword] { deleteKeyword(keyword); }, ChipType::delete_, std::nullopt,
            m_keywordArea);
        m_keywordFlow->addWidget(chip);
    }
    m_keywordArea->setVisible(!m_keywords.isEmpty());
    // The page hears of the keywords just shown after this event cycle.
    QTimer::singleShot(0, this, [this, shown = m_keywords] {
        if (m_onKeywordsUpdate)
            m_onKeywordsUpdate(shown);
    });
}

// Works in the frame's coordinates. In a frame of 400 by 800 a button of 56 lands at x 400 - 16 -
// 56 = 328 and y 800 - 16 - 56 = 728; a visible bottom bar of 80 lifts it to 648. In right-to-left
// x is 16.
void CommonScaffold::placeFloatingButton() {
    const QSize size = m_fabSlot->sizeHint();
    const int bottomBar = m_bottomNavigationBar && m_bottomNavigationBar->isVisible()
                              ? m_bottomNavigationBar->height()
                              : 0;
    const int y = m_frame->height() - bottomBar - 16 - size.height();
    const int x = layoutDirection() == Qt::RightToLeft ? 16 : m_frame->width() - 16 - size.width();
    m_fabSlot->setGeometry(QRect(QPoint(x, y), size));
    m_fabSlot->raise();
}

void CommonScaffold::reportFailure(const QString &message, const std::optional<QString> &title) {
    // Shown without waiting for the customer's answer.
    spawnLogged(showNotice(this, message, title.value_or(appLocalizations().tip())),
                QStringLiteral("a failure notice"));
}

// Wraps the task in one that yields true, so that the template for tasks with a result does the
// work; no value back counts as false.
QCoro::Task<bool> CommonScaffold::loadingRun(QCoro::Task<void> task, std::optional<QString> title) {
    // The lambda captures nothing and takes the task as a parameter, which is moved into the
    // coroutine's frame and so lives across suspension.
    auto wrapped = [](QCoro::Task<void> inner) -> QCoro::Task<bool> {
        co_await inner;
        co_return true;
    };
    QCoro::Task<std::optional<bool>> run = loadingRun<bool>(wrapped(std::move(task)), title);
    const std::optional<bool> result = co_await run;
    co_return result.value_or(false);
}

// During a search a back request ends the search and stops here; the next one is passed on as
// usual.
bool CommonScaffold::event(QEvent *event) {
    if (event->type() == BackRequestEvent::eventType() && m_appBarState.searching) {
        exitSearching();
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

bool CommonScaffold::eventFilter(QObject *watched, QEvent *event) {
    if ((watched == m_frame || watched == m_fabSlot) &&
        (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize))
        QTimer::singleShot(0, this, &CommonScaffold::placeFloatingButton);
    return QWidget::eventFilter(watched, event);
}

void CommonScaffold::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeFloatingButton();
}

void CommonScaffold::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The navigator is looked up on showing, when the page has its place in the widget tree. If
    // none is found, the next showing tries again; once found, it is connected a single time.
    if (!m_watchingNavigator) {
        if (Navigator *nav = Navigator::of(this)) {
            m_watchingNavigator = true;
            connect(nav, &Navigator::routesChanged, this, &CommonScaffold::updateImpliedLeading);
        }
    }
    updateImpliedLeading();
    // The bottom bar counts only while visible, so a position worked out before showing left it
    // out.
    placeFloatingButton();
}

} // namespace tw
