#include "tabs/plans/plans_tab.h"

#include "common/error_text.h"
#include "l10n/app_localizations.h"
#include "log/common_print.h"
#include "log/spawn_logged.h"
#include "pages/shop/plan_busy_button.h"
#include "pages/shop/plan_detail_page.h"
#include "panel/api_service.h"
#include "tabs/plans/plan_card.h"
#include "tabs/plans/plan_category_bar.h"
#include "widgets/busy_spinner.h"
#include "widgets/context.h"
#include "widgets/icons.h"
#include "widgets/load_state_view.h"
#include "widgets/scroll.h"
#include "widgets/transient_message.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tw {

PlansTab::PlansTab(ShopContext context, const CurrentPageWatch &watchCurrentPage, QWidget *parent)
    : QWidget(parent)
    , m_context(std::move(context)) {
    build();
    retranslate();
    showState();
    spawnLogged(fetchPlans(), QStringLiteral("plan catalogue"));
    if (watchCurrentPage)
        watchCurrentPage(this, [this](bool current) {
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
    m_grid->setContentsMargins(0, 4, 0, 16);
    m_grid->setHorizontalSpacing(12);
    m_grid->setVerticalSpacing(12);
    m_scroll->setWidget(m_cardHost);
    CommonScrollBar::attach(m_scroll);
    m_area->addWidget(m_scroll);
    contentColumn->addWidget(m_area, 1);

    m_state = new LoadStateView(content, this);
    connect(m_state, &LoadStateView::retry, this,
            [this] { spawnLogged(fetchPlans(), QStringLiteral("plan catalogue")); });
    column->addWidget(m_state);

    // The title-bar action: a refresh button, or a ring while a fetch runs.
    m_action = new QWidget(this);
    auto *actionRow = new QHBoxLayout(m_action);
    actionRow->setContentsMargins(0, 0, 0, 0);
    m_refresh = new IconButton(QStringLiteral("refresh"), QString(), m_action);
    connect(m_refresh, &QAbstractButton::clicked, this,
            [this] { spawnLogged(fetchPlans(), QStringLiteral("plan catalogue")); });
    m_actionSpinner = new BusySpinner(m_action, 20);
    actionRow->addWidget(m_refresh);
    actionRow->addWidget(m_actionSpinner);
    m_action->hide();

    // Pull to refresh, from the keyboard.
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this,
            [this] { spawnLogged(fetchPlans(), QStringLiteral("plan catalogue")); });
}

QList<QWidget *> PlansTab::actions() const {
    // What the frame is given reflects the fetch at the moment it asks.
    m_refresh->setVisible(!m_isLoading);
    m_refresh->setEnabled(!m_isLoading);
    m_actionSpinner->setVisible(m_isLoading);
    m_action->setAccessibleName(appLocalizations().refresh());
    return {m_action};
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
    if (m_state->state() == LoadStateView::State::empty)
        m_state->showEmpty(l.noPlanUse());
    if (m_errorText)
        m_state->showError(l.getPlanDetailFailed() + *m_errorText);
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
    if (m_isLoading) {
        m_state->showLoading();
        return;
    }
    if (m_errorText) {
        // The operation's message and the error's text, joined as they come.
        m_state->showError(appLocalizations().getPlanDetailFailed() + *m_errorText);
        return;
    }
    if (m_plans.isEmpty()) {
        m_state->showEmpty(appLocalizations().noPlanUse());
        return;
    }
    m_state->showContent();
}

void PlansTab::selectCategory(PlanCategory category) {
    if (category == m_category)
        return;
    m_category = category;
    m_bar->setSelected(int(category));
    rebuildCards();
}

void PlansTab::rebuildCards() {
    for (PlanCard *card : m_cards)
        card->deleteLater();
    for (PlanCard *card : m_cards)
        card->hide();
    m_cards.clear();
    while (QLayoutItem *item = m_grid->takeAt(0))
        delete item;
    const QList<Plan> shown = plansOf(m_plans, m_category);
    m_area->setCurrentWidget(shown.isEmpty() ? m_emptyCategory : static_cast<QWidget *>(m_scroll));
    const bool isNarrow = narrow();
    m_cardsNarrow = isNarrow;
    for (int i = 0; i < shown.size(); ++i) {
        auto *card = new PlanCard(shown[i], planCardColor(i), isNarrow, m_cardHost);
        card->setLoading(isDetailLoading(shown[i].id));
        connect(card, &PlanCard::buyRequested, this, [this](qint64 id) {
            spawnLogged(fetchAndShowPlanDetail(id), QStringLiteral("plan detail"));
        });
        m_cards.append(card);
    }
    m_columns = 0;
    placeCards();
    m_bar->setNarrow(isNarrow);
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
    for (int i = 0; i < m_cards.size(); ++i)
        m_grid->addWidget(m_cards[i], i / columns, i % columns, Qt::AlignTop);
    // Cards take the height of their content; what is left stays below them.
    m_grid->setRowStretch(int(m_cards.size() + columns - 1) / columns, 1);
    for (PlanCard *card : m_cards)
        card->show();
}

QCoro::Task<void> PlansTab::fetchPlans() {
    QPointer<PlansTab> self(this);
    m_isLoading = true;
    m_errorText.reset();
    showState();
    ApiService *api = m_context.api;
    std::optional<QList<Plan>> fetched;
    QString failure;
    try {
        if (!api)
            throw std::logic_error("no panel client");
        QCoro::Task<PlanResponse> fetching = api->fetchPlans();
        const PlanResponse response = co_await fetching;
        fetched = response.data;
    } catch (...) {
        failure = shopFailureText(std::current_exception());
        commonPrint().log(QStringLiteral("plan catalogue fetch failed: ") + failure);
    }
    if (!self)
        co_return;
    m_isLoading = false;
    if (fetched) {
        m_plans = *fetched;
        m_errorText.reset();
    } else {
        // The earlier catalogue stays, hidden by the error until a fetch works.
        m_errorText = failure;
    }
    rebuildCards();
    showState();
    initPageState(this);
}

QCoro::Task<void> PlansTab::fetchAndShowPlanDetail(qint64 planId) {
    // One fetch per plan at a time: the button waits, and so does this.
    if (isDetailLoading(planId))
        co_return;
    QPointer<PlansTab> self(this);
    const auto setLoading = [this](qint64 id, bool loading) {
        m_detailLoading.insert(id, loading);
        for (PlanCard *card : m_cards)
            if (card->plan().id == id)
                card->setLoading(loading);
    };
    setLoading(planId, true);
    ApiService *api = m_context.api;
    std::optional<PlanDetail> detail;
    QString failure;
    try {
        if (!api)
            throw std::logic_error("no panel client");
        QCoro::Task<PlanDetail> fetching = api->fetchPlanDetail(planId);
        detail = co_await fetching;
    } catch (...) {
        failure = shopFailureText(std::current_exception());
        commonPrint().log(QStringLiteral("plan detail fetch failed: ") + failure);
    }
    if (!self)
        co_return;
    setLoading(planId, false);
    if (detail) {
        PlanDetailPage::open(this, *detail, m_context);
        co_return;
    }
    TransientMessage message;
    message.text =
        appLocalizations().gettingPlanInfoFailed() + u':' + withoutExceptionText(failure);
    message.colour = colorScheme(this).error;
    showTransientMessage(this, message);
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
    // The narrow layout takes smaller description text.
    if (isNarrow != m_cardsNarrow) {
        m_cardsNarrow = isNarrow;
        for (PlanCard *card : m_cards)
            card->setNarrow(isNarrow);
    }
    placeCards();
}

} // namespace tw
