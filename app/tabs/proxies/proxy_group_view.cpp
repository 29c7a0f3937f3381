#include "tabs/proxies/proxy_group_view.h"

#include "common/error_text.h"
#include "controller/proxy_selection.h"
#include "l10n/app_localizations.h"
#include "log/common_print.h"
#include "log/spawn_logged.h"
#include "providers/app_store.h"
#include "providers/state_families.h"
#include "tabs/proxies/proxy_card_delegate.h"
#include "tabs/proxies/proxy_card_look.h"
#include "tabs/proxies/proxy_group_controller.h"
#include "tabs/proxies/proxy_group_model.h"
#include "widgets/context.h"
#include "widgets/navigator.h"
#include "widgets/scroll.h"

#include <QKeyEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace tw {

struct ProxyGroupView::Watch {
    std::shared_ptr<reactive::Computed<ProxyGroupSelectorState>> state;
    reactive::Subscription subscription;
};

ProxyGroupView::ProxyGroupView(AppStore &store, ProxySelection &controller, Options options,
                               QWidget *parent)
    : QListView(parent)
    , m_store(store)
    , m_controller(controller)
    , m_grid(new ProxyGroupController(controller, this))
    , m_options(std::move(options))
    , m_model(new ProxyGroupModel(store, m_options.groupName, this))
    , m_delegate(new ProxyCardDelegate(this))
    , m_spinner(new QTimer(this))
    , m_watch(std::make_unique<Watch>()) {
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFrameShape(QFrame::NoFrame);
    // The grid lies on the page's surface, not on a text field's base.
    viewport()->setBackgroundRole(QPalette::Window);
    setMouseTracking(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // 16 px around the grid; each card is inset by half the spacing already.
    const int edge = 16 - ProxyCardDelegate::kSpacing / 2;
    setViewportMargins(edge, edge, edge, 0);
    setItemDelegate(m_delegate);
    setModel(m_model);
    setAccessibleName(m_options.groupName);
    setFocusPolicy(Qt::StrongFocus);
    CommonScrollBar::attach(this);

    connect(m_grid, &ProxyGroupController::sorted, this, &ProxyGroupView::showSorted);
    connect(m_delegate, &ProxyCardDelegate::chooseRequested, this, &ProxyGroupView::choose);
    connect(m_delegate, &ProxyCardDelegate::testRequested, this, &ProxyGroupView::testOne);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (m_options.onScroll)
            m_options.onScroll(double(value));
    });
    // Spinners of cards under test turn while any card waits for its result.
    m_spinner->setInterval(60);
    connect(m_spinner, &QTimer::timeout, this, [this] {
        m_spinnerPhase = std::fmod(m_spinnerPhase + 0.08, 1.0);
        m_delegate->setSpinnerPhase(m_spinnerPhase);
        viewport()->update();
    });
    connect(m_model, &ProxyGroupModel::underTestChanged, this, [this](bool any) {
        if (any)
            m_spinner->start();
        else
            m_spinner->stop();
    });

    m_watch->state = store.families().proxyGroupSelectorState(m_options.groupName);
    // A page kept off screen sorts again only when it shows: a group test
    // bumps the sort number of every group, and fifty hidden pages would
    // all rebuild their models for nothing.
    m_watch->subscription = m_watch->state->subscribe([this](const ProxyGroupSelectorState &next) {
        if (isVisible())
            showState(next);
        else
            m_stale = true;
    });
    showState(m_watch->state->get());
}

ProxyGroupView::~ProxyGroupView() = default;

QList<Proxy> ProxyGroupView::withoutBuiltIns(const QList<Proxy> &sorted) {
    const auto builtIn = [](const Proxy &proxy) {
        return proxy.name == QLatin1String("DIRECT") || proxy.name == QLatin1String("REJECT");
    };
    // Most groups hold neither: the list is shared as it is, not copied
    // member by member.
    if (std::none_of(sorted.begin(), sorted.end(), builtIn))
        return sorted;
    QList<Proxy> shown;
    shown.reserve(sorted.size());
    for (const Proxy &proxy : sorted)
        if (!builtIn(proxy))
            shown.append(proxy);
    return shown;
}

void ProxyGroupView::showState(const ProxyGroupSelectorState &state) {
    m_columns = std::max(1, state.columns);
    spawnLogged(m_grid->sort(state), QStringLiteral("sorting proxies"));
}

void ProxyGroupView::showSorted(const ProxyGroupSelectorState &state, const QList<Proxy> &sorted) {
    m_model->setProxies(withoutBuiltIns(sorted), state.groupType, state.proxyCardType,
                        state.testUrl);
    applyGrid();
    emit cardsChanged();
    restoreOffset();
}

void ProxyGroupView::applyGrid() {
    // The list wraps a row only while the cells stay inside the width, less
    // a pixel: keep the columns strictly narrower.
    const int width = std::max(1, viewport()->width() - 2);
    const int cellWidth = std::max(40, width / m_columns);
    const double height = getItemHeight(m_model->cardType(), m_delegate->measure());
    const QSize cell(cellWidth, int(std::ceil(height)) + ProxyCardDelegate::kSpacing);
    if (cell == m_delegate->cellSize() && gridSize() == cell)
        return;
    m_delegate->setCellSize(cell);
    setGridSize(cell);
    // Laying 5,000 cards out takes a millisecond or more. A view not shown
    // yet (a sheet being built) gets its width as it shows, and lays out
    // then; a query before that lays out on demand.
    if (isVisible())
        doItemsLayout();
    else
        m_layoutOnShow = true;
}

void ProxyGroupView::restoreOffset() {
    if (m_restored || !m_options.initialOffset || *m_options.initialOffset <= 0 ||
        m_model->rowCount() == 0)
        return;
    // After the frame that lays the cards out, so that the extent is known.
    QTimer::singleShot(0, this, [this] {
        if (m_restored)
            return;
        m_restored = true;
        doItemsLayout();
        QScrollBar *bar = verticalScrollBar();
        bar->setValue(int(std::min(*m_options.initialOffset, double(bar->maximum()))));
    });
}

void ProxyGroupView::choose(const QModelIndex &index) {
    if (!index.isValid())
        return;
    const QString name = m_model->proxyAt(index.row()).name;
    const auto outcome =
        chooseProxy(m_store, m_controller, m_options.groupName, m_model->groupType(), name);
    if (outcome == ChooseOutcome::notSelectable) {
        showNotifier(this, appLocalizations().notSelectedTip());
        return;
    }
    // Inside the server sheet this closes the sheet.
    if (Navigator *navigator = Navigator::of(this); navigator && navigator->canPop())
        navigator->pop();
}

void ProxyGroupView::testOne(const QModelIndex &index) {
    if (!index.isValid())
        return;
    spawnLogged(m_grid->testOne(m_model->proxyAt(index.row()).name, m_model->testUrl()),
                QStringLiteral("a delay test"));
}

void ProxyGroupView::showEvent(QShowEvent *event) {
    QListView::showEvent(event);
    if (m_stale) {
        m_stale = false;
        showState(m_watch->state->get());
    }
    // Here rather than inside the first paint, which would lay out on
    // demand: the scroll range is set before that frame is drawn.
    if (m_layoutOnShow)
        doItemsLayout();
}

void ProxyGroupView::keyPressEvent(QKeyEvent *event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && event->modifiers().testFlag(Qt::ShiftModifier)) {
        testOne(currentIndex());
        return;
    }
    if (enter || event->key() == Qt::Key_Space) {
        choose(currentIndex());
        return;
    }
    QListView::keyPressEvent(event);
}

void ProxyGroupView::doItemsLayout() {
    m_layoutOnShow = false;
    QListView::doItemsLayout();
}

void ProxyGroupView::resizeEvent(QResizeEvent *event) {
    QListView::resizeEvent(event);
    applyGrid();
}

void ProxyGroupView::updateGeometries() {
    QListView::updateGeometries();
    // The list's own range ends at the last row; the padding below it is
    // scrolled past too, once the rows and the padding overflow the page.
    const int rows = contentsSize().height();
    if (rows <= 0)
        return;
    QScrollBar *bar = verticalScrollBar();
    bar->setRange(0, std::max(0, rows + kBottomPadding - viewport()->height()));
    bar->setPageStep(viewport()->height());
}

void ProxyGroupView::focusInEvent(QFocusEvent *event) {
    // The keyboard arrives on a card: the first when none was current.
    if (!currentIndex().isValid() && m_model->rowCount() > 0)
        setCurrentIndex(m_model->index(0));
    QListView::focusInEvent(event);
}

} // namespace tw
