#include "tabs/plans/plans_tab.h"

#include "l10n/app_localizations.h"
#include "log/spawn_logged.h"
#include "pages/shop/plan_busy_button.h"
#include "pages/shop/plan_detail_page.h"
#include "providers/app_store.h"
#include "providers/current_page_watch.h"
#include "tabs/plans/plan_card.h"
#include "tabs/plans/plan_category_bar.h"
#include "tabs/plans/plans_controller.h"
#include "widgets/button_busy.h"
#include "widgets/context.h"
#include "widgets/icons.h"
#include "widgets/load_state_view.h"
#include "widgets/loading_page.h"
#include "widgets/scroll.h"
#include "widgets/transient_message.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace tw {

namespace {

// Cards made with the fetch's end: the first screen of a usual window.
constexpr int kFirstScreenCards = 4;
// Cards made in each later turn. Most of a card's cost comes after it is
// made (its first polish, layout and paint: one to two milliseconds on a
// usual machine), so a few a turn keep each turn within a frame.
constexpr int kCardsPerTurn = 4;

// The widgets of `widget` that Tab stops at, in the order they were made.
QList<QWidget *> tabStopsOf(QWidget *widget) {
    QList<QWidget *> stops;
    for (QWidget *child : widget->findChildren<QWidget *>())
        if ((child->focusPolicy() & Qt::TabFocus) && !child->focusProxy())
            stops.append(child);
    return stops;
}

// Puts the Tab stops of `card` right behind those of `before`.
void followInTabOrder(QWidget *before, QWidget *card) {
    const QList<QWidget *> previous = tabStopsOf(before);
    if (previous.isEmpty())
        return;
    QWidget *last = previous.last();
    for (QWidget *stop : tabStopsOf(card)) {
        QWidget::setTabOrder(last, stop);
        last = stop;
    }
}

} // namespace

PlansTab::PlansTab(const Parts &parts, QWidget *parent)
    : QWidget(parent)
    , m_planDetail(parts.planDetail)
    , m_controller(new PlansController(parts.plans, this))
    , m_buildTimer(new QTimer(this)) {
    m_buildTimer->setSingleShot(true);
    m_buildTimer->setInterval(0);
    connect(m_buildTimer, &QTimer::timeout, this, [this] { buildMoreCards(kCardsPerTurn); });
    build();
    retranslate();
    showState();
    connect(m_controller, &PlansController::changed, this, &PlansTab::showState);
    connect(m_controller, &PlansController::fetchEnded, this, &PlansTab::fetchEnded);
    connect(m_controller, &PlansController::detailLoadingChanged, this,
            [this](qint64 id, bool loading) {
                for (PlanCard *card : m_cards)
                    if (card->plan().id == id)
                        card->setLoading(loading);
            });
    connect(m_controller, &PlansController::detailReady, this,
            [this](const Plan &detail) { PlanDetailPage::open(this, detail, m_planDetail); });
    connect(m_controller, &PlansController::detailFailed, this, [this](const QString &text) {
        TransientMessage message;
        message.text = text;
        message.colour = colorScheme(this).error;
        showTransientMessage(this, message);
    });
    m_frame->setLoader([controller = m_controller] { return controller->fetchPlans(); });
    if (parts.store)
        watchCurrentPage(parts.store->families(), PageLabel::plans, this, [this](bool current) {
            // Becoming the page shown installs the action; staying or
            // leaving changes nothing.
            if (current && !m_isCurrent)
                initPageState(this);
            m_isCurrent = current;
        });
}

PlansTab::~PlansTab() = default;

void PlansTab::build() {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    // The title-bar action: a refresh button, busy with its ring while a
    // fetch runs. Made before the page's controls: lent to the frame's bar,
    // it keeps its place in the Tab order, which is the bar's, ahead of the
    // page.
    m_action = new QWidget(this);
    auto *actionRow = new QHBoxLayout(m_action);
    actionRow->setContentsMargins(0, 0, 0, 0);
    m_refresh = new IconButton(QStringLiteral("refresh"), QString(), m_action);
    actionRow->addWidget(m_refresh);
    m_action->hide();

    auto *content = new QWidget;
    auto *contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(16, 12, 16, 0);
    contentColumn->setSpacing(8);
    m_bar = new PlanCategoryBar(content);
    contentColumn->addWidget(m_bar, 0, Qt::AlignHCenter);
    connect(m_bar, &PlanCategoryBar::chosen, this,
            [this](int index) { selectCategory(PlanCategory(index)); });

    m_area = new QStackedWidget(content);
    // The search-off panel of a category without plans.
    m_emptyCategory = new QWidget(m_area);
    auto *emptyColumn = new QVBoxLayout(m_emptyCategory);
    emptyColumn->addStretch(1);
    // The icon in a rounded, lightly tinted box.
    auto *iconBox = new QFrame(m_emptyCategory);
    iconBox->setObjectName(QStringLiteral("emptyIconBox"));
    iconBox->setFixedSize(80, 80);
    auto *iconLayout = new QVBoxLayout(iconBox);
    iconLayout->setContentsMargins(16, 16, 16, 16);
    iconLayout->addWidget(new IconView(QStringLiteral("search_off"), 48, iconBox));
    emptyColumn->addWidget(iconBox, 0, Qt::AlignHCenter);
    m_emptyTitle = new QLabel(m_emptyCategory);
    QFont semi = font();
    semi.setWeight(QFont::DemiBold);
    m_emptyTitle->setFont(semi);
    m_emptyTitle->setAlignment(Qt::AlignCenter);
    m_emptyHint = new QLabel(m_emptyCategory);
    m_emptyHint->setAlignment(Qt::AlignCenter);
    m_emptyHint->setWordWrap(true);
    emptyColumn->addWidget(m_emptyTitle);
    emptyColumn->addWidget(m_emptyHint);
    emptyColumn->addStretch(2);
    m_area->addWidget(m_emptyCategory);

    m_scroll = new QScrollArea(m_area);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_cardHost = new QWidget(m_scroll);
    m_grid = new QGridLayout(m_cardHost);
    m_grid->setSizeConstraint(QLayout::SetNoConstraint);
    m_cardHost->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    m_grid->setContentsMargins(0, 4, 0, 16);
    m_grid->setHorizontalSpacing(12);
    m_grid->setVerticalSpacing(12);
    m_scroll->setWidget(m_cardHost);
    CommonScrollBar::attach(m_scroll);
    m_area->addWidget(m_scroll);
    contentColumn->addWidget(m_area, 1);

    m_frame = new LoadingPage(appLocalizations().plans(), LoadingPage::Frame::none, this);
    m_frame->setContent(content);
    column->addWidget(m_frame);
    connect(m_refresh, &QAbstractButton::clicked, m_frame, &LoadingPage::refresh);
}

QList<QWidget *> PlansTab::actions() const {
    // What the frame is given reflects the fetch at the moment it asks.
    const bool loading = isLoading();
    ButtonBusy::of(m_refresh)->setBusy(loading);
    m_action->setAccessibleName(appLocalizations().refresh());
    return {m_action};
}

bool PlansTab::isLoading() const {
    return m_controller->state().loading;
}

std::optional<QString> PlansTab::errorText() const {
    return m_controller->state().error;
}

const QList<Plan> &PlansTab::plans() const {
    return m_controller->state().plans;
}

bool PlansTab::isDetailLoading(qint64 planId) const {
    return m_controller->isDetailLoading(planId);
}

LoadStateView *PlansTab::stateView() const {
    return m_frame->body();
}

bool PlansTab::narrow() const {
    return isNarrowWidth(width());
}

void PlansTab::retranslate() {
    const AppLocalizations &l = appLocalizations();
    m_emptyTitle->setText(l.noPlanUse());
    m_emptyHint->setText(l.switchCategory());
    m_refresh->setAccessibleName(l.refresh());
    m_refresh->setToolTip(l.refresh());
    LoadStateView *body = m_frame->body();
    if (body->state() == LoadStateView::State::empty)
        body->showEmpty(l.noPlanUse());
    if (const std::optional<QString> &error = m_controller->state().error)
        body->showError(l.getPlanDetailFailed() + *error);
    const ColorScheme &scheme = colorScheme(this);
    QPalette hint = m_emptyHint->palette();
    QColor muted = scheme.onSurface;
    muted.setAlphaF(0.6);
    hint.setColor(QPalette::WindowText, muted);
    m_emptyHint->setPalette(hint);
    QColor tint = scheme.primary;
    tint.setAlphaF(0.1);
    if (auto *iconBox = findChild<QFrame *>(QStringLiteral("emptyIconBox")))
        iconBox->setStyleSheet(
            QStringLiteral("#emptyIconBox { background: %1; border-radius: 20px; }")
                .arg(tint.name(QColor::HexArgb)));
}

void PlansTab::showState() {
    const PlansController::State &state = m_controller->state();
    LoadStateView *body = m_frame->body();
    if (state.loading) {
        body->showLoading();
        return;
    }
    if (state.error) {
        // The operation's message and the error's text, joined as they come.
        body->showError(appLocalizations().getPlanDetailFailed() + *state.error);
        return;
    }
    if (state.plans.isEmpty()) {
        body->showEmpty(appLocalizations().noPlanUse());
        return;
    }
    body->showContent();
}

void PlansTab::fetchEnded() {
    rebuildCards();
    showState();
    initPageState(this);
}

void PlansTab::selectCategory(PlanCategory category) {
    if (category == m_category)
        return;
    m_category = category;
    m_bar->setSelected(int(category));
    rebuildCards();
}

void PlansTab::rebuildCards() {
    m_buildTimer->stop();
    // The page stays where it was (a reload of the same catalogue): the cards
    // down to the bottom of what is in sight now, and a row more, are made at
    // once, so the page's height does not shrink under its scroll position.
    int atOnce = kFirstScreenCards;
    if (m_scroll->verticalScrollBar()->value() > 0)
        atOnce = std::max(atOnce, cardsDownToSight() + std::max(m_columns, 1));
    for (PlanCard *card : m_cards)
        card->deleteLater();
    for (PlanCard *card : m_cards)
        card->hide();
    m_cards.clear();
    m_heldFrom = -1;
    while (QLayoutItem *item = m_grid->takeAt(0))
        delete item;
    m_shown = plansOf(m_controller->state().plans, m_category);
    m_area->setCurrentWidget(m_shown.isEmpty() ? m_emptyCategory
                                               : static_cast<QWidget *>(m_scroll));
    const bool isNarrow = narrow();
    m_cardsNarrow = isNarrow;
    m_columns = 0;
    buildMoreCards(atOnce);
    m_bar->setNarrow(isNarrow);
}

void PlansTab::buildMoreCards(int count) {
    int done = 0;
    // Cards held out of sight by a crossing come back first, in order, in
    // the style of the width they come back to.
    while (m_heldFrom >= 0 && done < count) {
        PlanCard *card = m_cards[m_heldFrom];
        card->setNarrow(m_cardsNarrow);
        card->show();
        ++done;
        if (++m_heldFrom == int(m_cards.size()))
            m_heldFrom = -1;
    }
    const int first = int(m_cards.size());
    while (m_heldFrom < 0 && m_cards.size() < m_shown.size() && done < count) {
        ++done;
        const int i = int(m_cards.size());
        auto *card = new PlanCard(m_shown[i], planCardColor(i), m_cardsNarrow, m_cardHost);
        card->setLoading(isDetailLoading(m_shown[i].id));
        connect(card, &PlanCard::buyRequested, this, [this](qint64 id) {
            spawnLogged(m_controller->fetchPlanDetail(id), QStringLiteral("plan detail"));
        });
        // A card made in a later turn goes to the end of the window's Tab
        // order, after anything made in between: it is put back behind the
        // card before it.
        if (!m_cards.isEmpty())
            followInTabOrder(m_cards.last(), card);
        m_cards.append(card);
    }
    if (m_columns == 0)
        placeCards();
    else
        placeNewCards(first);
    if (isBuildingCards())
        m_buildTimer->start();
}

void PlansTab::placeCards() {
    const int columns = planCardColumns(width());
    if (columns == m_columns)
        return;
    m_columns = columns;
    while (QLayoutItem *item = m_grid->takeAt(0))
        delete item;
    for (int c = 0; c < 2; ++c)
        m_grid->setColumnStretch(c, c < columns ? 1 : 0);
    placeNewCards(0);
}

void PlansTab::placeNewCards(int first) {
    for (int i = first; i < m_cards.size(); ++i)
        m_grid->addWidget(m_cards[i], i / m_columns, i % m_columns, Qt::AlignTop);
    // Cards take the height of their content; what is left stays below them.
    if (m_stretchRow >= 0)
        m_grid->setRowStretch(m_stretchRow, 0);
    m_stretchRow = int(m_cards.size() + m_columns - 1) / m_columns;
    m_grid->setRowStretch(m_stretchRow, 1);
    for (int i = first; i < shownCards(); ++i)
        m_cards[i]->show();
}

int PlansTab::cardsDownToSight() const {
    const int inSightBottom =
        m_scroll->verticalScrollBar()->value() + m_scroll->viewport()->height();
    int count = 0;
    while (count < shownCards() && m_cards[count]->geometry().top() < inSightBottom)
        ++count;
    return count;
}

void PlansTab::holdCardsOutOfSight() {
    // The cards down to the bottom of what is in sight stay, and the one
    // holding the focus (hiding it would move the focus and the page), and
    // a turn's worth more.
    const int shown = shownCards();
    int keep = cardsDownToSight();
    for (int i = keep; i < shown; ++i)
        if (m_cards[i]->isAncestorOf(focusWidget()))
            keep = i + 1;
    keep = std::min(shown, keep + kCardsPerTurn);
    if (keep >= shown)
        return;
    for (int i = keep; i < shown; ++i)
        m_cards[i]->hide();
    m_heldFrom = keep;
    m_buildTimer->start();
}

QCoro::Task<void> PlansTab::fetchPlans() {
    return m_controller->fetchPlans();
}

QCoro::Task<void> PlansTab::fetchAndShowPlanDetail(qint64 planId) {
    return m_controller->fetchPlanDetail(planId);
}

void PlansTab::changeEvent(QEvent *event) {
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        retranslate();
    QWidget::changeEvent(event);
}

void PlansTab::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const bool isNarrow = narrow();
    m_bar->setNarrow(isNarrow);
    m_bar->setFixedWidth(isNarrow ? std::max(0, width() - 32)
                                  : std::min(PlanCategoryBar::kMaxWideWidth, width() - 32));
    // Crossing 600 px restyles the cards and lays every one out again at the
    // new width: only those in sight are, at once; the rest come back over
    // the next turns.
    if (m_columns != 0 && (isNarrow != m_cardsNarrow || planCardColumns(width()) != m_columns))
        holdCardsOutOfSight();
    // The narrow layout takes smaller description text.
    if (isNarrow != m_cardsNarrow) {
        m_cardsNarrow = isNarrow;
        for (int i = 0; i < shownCards(); ++i)
            m_cards[i]->setNarrow(isNarrow);
    }
    placeCards();
}

} // namespace tw
