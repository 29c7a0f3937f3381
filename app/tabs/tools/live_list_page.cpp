/*
 * Gives live lists their common frame: a list view stacked with an empty notice, a row menu, and
 * keyboard handling. Subclasses supply the model, delegate, query, keywords and deletion, and
 * choose the visible side through setEmpty(). Chips clicked on a row or picked from its menu go to
 * the surrounding scaffold as keywords, and the scaffold's changes come back through the handlers
 * made here. Keys are caught by an event filter on the view.
 */
#include "tabs/tools/live_list_page.h"

#include "l10n/app_localizations.h"
#include "tabs/tools/live_row_delegate.h"
#include "widgets/context.h"
#include "widgets/scaffold.h"
#include "widgets/scroll.h"
#include "widgets/setting_text_card.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QScrollBar>
#include <QStackedLayout>

namespace tw {

LiveListPage::LiveListPage(const QString &emptyText, QWidget *parent)
    : QWidget(parent)
    , m_view(new QListView(this))
    , m_empty(new NullStatus(emptyText, this))
    , m_stack(new QStackedLayout(this)) {
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(m_view);
    m_stack->addWidget(m_empty);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setMouseTracking(true);
    // Rows differ in height with their text, so the view must ask for each size; Adjust makes it
    // lay them out again when its width changes.
    m_view->setUniformItemSizes(false);
    m_view->setResizeMode(QListView::Adjust);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    m_view->viewport()->setAutoFillBackground(false);
    m_view->setAutoFillBackground(false);
    m_view->setAccessibleName(emptyText);
    CommonScrollBar::attach(m_view);
    m_view->installEventFilter(this);
    // For a scroll area the position arrives in viewport coordinates, so it suits indexAt()
    // directly and is mapped to the screen from the viewport, not from the view.
    connect(m_view, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        const QModelIndex index = m_view->indexAt(at);
        if (index.isValid())
            openRowMenu(index, m_view->viewport()->mapToGlobal(at));
    });
    m_onSearch =
        std::make_shared<const SearchHandler>([this](const QString &text) { setQuery(text); });
}

// The handler holds a plain pointer to the page, so it must not be called once the page is gone.
KeywordsHandler LiveListPage::onKeywordsUpdate() const {
    auto *self = const_cast<LiveListPage *>(this);
    return [self](const QStringList &keywords) { self->setKeywords(keywords); };
}

bool LiveListPage::showsEmpty() const {
    return m_stack->currentWidget() == m_empty;
}

int LiveListPage::rowWidth() const {
    if (m_view->isVisible())
        return m_view->viewport()->width();
    // A hidden view may not have been laid out yet, so its viewport width is no guide. The width
    // is estimated instead: a page of 400 with a scroll bar of 12 gives 388.
    return width() - m_view->verticalScrollBar()->sizeHint().width();
}

// Call it once per delegate: each call adds another chip connection, and a repeated one would pass
// the same keyword on twice.
void LiveListPage::setDelegate(LiveRowDelegate *delegate) {
    m_view->setItemDelegate(delegate);
    connect(delegate, &LiveRowDelegate::chipActivated, this,
            [this](const QModelIndex &, const QString &chip) { addKeyword(chip); });
}

void LiveListPage::setEmpty(bool empty) {
    QWidget *wanted = empty ? static_cast<QWidget *>(m_empty) : m_view;
    if (m_stack->currentWidget() != wanted)
        m_stack->setCurrentWidget(wanted);
}

void LiveListPage::addKeyword(const QString &keyword) {
    // Outside a scaffold there is nobody to take the keyword, and the call does nothing.
    if (CommonScaffold *frame = commonScaffoldState(this))
        frame->addKeyword(keyword);
}

QList<QAction *> LiveListPage::rowActions(const QModelIndex &index, QObject *owner) {
    QList<QAction *> actions;
    for (const QString &chip : index.data(LiveRowDelegate::ChipsRole).toStringList()) {
        auto *action = new QAction(chip, owner);
        connect(action, &QAction::triggered, this, [this, chip] { addKeyword(chip); });
        actions.append(action);
    }
    auto *copy = new QAction(appLocalizations().copy(), owner);
    // The list keeps updating while the menu is open. A persistent index follows its row when
    // others come or go, and turns invalid when the row is removed, in which case copyRow() leaves
    // the clipboard alone.
    const QPersistentModelIndex row(index);
    connect(copy, &QAction::triggered, this, [this, row] { copyRow(row); });
    actions.append(copy);
    return actions;
}

void LiveListPage::openRowMenu(const QModelIndex &index, const QPoint &globalPos) {
    auto *menu = new QMenu(this);
    // popup() returns at once, so the menu has to delete itself on closing; the actions are its
    // children and go with it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addActions(rowActions(index, menu));
    menu->popup(globalPos);
}

void LiveListPage::copyRow(const QModelIndex &index) {
    if (!index.isValid())
        return;
    QApplication::clipboard()->setText(index.data(LiveRowDelegate::CopyTextRole).toString());
}

// Handled keys return true so that the view does not act on them as well; without a current row
// they pass through as usual.
bool LiveListPage::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QModelIndex current = m_view->currentIndex();
        if (key->matches(QKeySequence::Copy) && current.isValid()) {
            copyRow(current);
            return true;
        }
        if (key->key() == Qt::Key_Delete && current.isValid()) {
            deleteRow(current);
            return true;
        }
        const bool menuKey = key->key() == Qt::Key_Menu ||
                             (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier);
        if (menuKey && current.isValid()) {
            // A key press has no mouse position, so the menu opens 16 pixels inside the current
            // row: a row at (0, 120) in the viewport gives (16, 136).
            const QRect rect = m_view->visualRect(current);
            openRowMenu(current, m_view->viewport()->mapToGlobal(rect.topLeft() + QPoint(16, 16)));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void LiveListPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    initPageState(this);
}

} // namespace tw
