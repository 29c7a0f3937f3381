#pragma once

// The plan store, the home frame's "plans" page: the panel's catalogue as
// coloured cards under three categories. It gives the frame a refresh
// action when it becomes the page shown and when a fetch ends; Buy on a card
// fetches the plan's detail and opens the plan detail page. The category and
// the cards' waiting flags survive a reload; of overlapping fetches the last
// to end wins; nothing arrives after the page is gone.

#include "models/panel_records.h"
#include "pages/shop/plan_rules.h"
#include "pages/shop/shop_context.h"
#include "widgets/page_contract.h"

#include <QHash>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QGridLayout;
class QLabel;
class QScrollArea;
class QStackedWidget;

namespace tw {

class BusySpinner;
class IconButton;
class LoadStateView;
class PlanCard;
class PlanCategoryBar;

class PlansTab : public QWidget, public PageContract {
    Q_OBJECT
public:
    // Tells `onChange` whether the plans page is the one shown: at once, then
    // at every change, for as long as `owner` lives.
    using CurrentPageWatch =
        std::function<void(QObject *owner, std::function<void(bool current)> onChange)>;

    // Without a watch the tab gives the frame its action only after fetches.
    PlansTab(ShopContext context, const CurrentPageWatch &watchCurrentPage,
             QWidget *parent = nullptr);
    ~PlansTab() override;

    QList<QWidget *> actions() const override;

    bool isLoading() const { return m_isLoading; }
    std::optional<QString> errorText() const { return m_errorText; }
    const QList<Plan> &plans() const { return m_plans; }
    PlanCategory category() const { return m_category; }
    bool isDetailLoading(qint64 planId) const { return m_detailLoading.value(planId, false); }

    // The parts, for tests and keyboard walks.
    LoadStateView *stateView() const { return m_state; }
    PlanCategoryBar *categoryBar() const { return m_bar; }
    QWidget *emptyCategoryPanel() const { return m_emptyCategory; }
    QList<PlanCard *> cards() const { return m_cards; }
    int columns() const { return m_columns; }
    IconButton *refreshButton() const { return m_refresh; }

    void selectCategory(PlanCategory category);
    [[nodiscard]] QCoro::Task<void> fetchPlans();
    [[nodiscard]] QCoro::Task<void> fetchAndShowPlanDetail(qint64 planId);

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    void retranslate();
    void showState();
    void rebuildCards();
    void placeCards();
    bool narrow() const;

    ShopContext m_context;
    bool m_isCurrent = false;
    QList<Plan> m_plans;
    bool m_isLoading = true;
    std::optional<QString> m_errorText;
    QHash<qint64, bool> m_detailLoading;
    PlanCategory m_category = PlanCategory::all;
    int m_columns = 0;
    bool m_cardsNarrow = false;

    LoadStateView *m_state = nullptr;
    PlanCategoryBar *m_bar = nullptr;
    QStackedWidget *m_area = nullptr;
    QWidget *m_emptyCategory = nullptr;
    QLabel *m_emptyTitle = nullptr;
    QLabel *m_emptyHint = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_cardHost = nullptr;
    QGridLayout *m_grid = nullptr;
    QList<PlanCard *> m_cards;
    QWidget *m_action = nullptr;
    IconButton *m_refresh = nullptr;
    BusySpinner *m_actionSpinner = nullptr;
};

} // namespace tw
