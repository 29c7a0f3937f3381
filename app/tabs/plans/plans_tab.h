#pragma once

// The plan store, the home frame's "plans" page: the panel's catalogue as
// coloured cards under three categories, in a loading page without a frame
// of its own (the home frame's). It gives the frame a refresh action when it
// becomes the page shown and when a fetch ends; Buy on a card fetches the
// plan's detail and opens the plan detail page. The category and the cards'
// waiting flags survive a reload. The fetches are the PlansController's
// (plans_controller.h).
//
// A large catalogue is not built in one go: the cards of the first screen
// come with the fetch's end, the rest follow a few at a time over the next
// turns of the event loop, so the window keeps drawing. Crossing 600 px
// lays out again only the cards in sight; the rest are shown again the same
// way.

#include "models/panel_records.h"
#include "pages/screen_context.h"
#include "pages/shop/plan_detail_page.h"
#include "pages/shop/plan_rules.h"
#include "tabs/plans/plans_controller.h"
#include "widgets/page_contract.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QGridLayout;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QTimer;

namespace tw {

class IconButton;
class LoadingPage;
class LoadStateView;
class PlanCard;
class PlanCategoryBar;

class PlansTab : public QWidget, public PageContract {
    Q_OBJECT
public:
    // The catalogue's parts, the app store (which page is shown) and the
    // plan detail page's parts (Buy opens it).
    struct Parts {
        PlansController::Parts plans;
        AppStore *store = nullptr;
        PlanDetailPage::Parts planDetail;

        Parts(const ScreenContext &context)
            : plans(context)
            , store(context.store)
            , planDetail(context) {}
    };

    // It follows whether the plans page is the one shown through the store;
    // without a store it gives the frame its action only after fetches.
    explicit PlansTab(const Parts &parts, QWidget *parent = nullptr);
    ~PlansTab() override;

    QList<QWidget *> actions() const override;

    PlansController *controller() const { return m_controller; }
    bool isLoading() const;
    std::optional<QString> errorText() const;
    const QList<Plan> &plans() const;
    PlanCategory category() const { return m_category; }
    bool isDetailLoading(qint64 planId) const;

    // The parts, for tests and keyboard walks.
    LoadingPage *loadingPage() const { return m_frame; }
    LoadStateView *stateView() const;
    PlanCategoryBar *categoryBar() const { return m_bar; }
    QWidget *emptyCategoryPanel() const { return m_emptyCategory; }
    // The cards made so far, in the category's order.
    QList<PlanCard *> cards() const { return m_cards; }
    // Whether cards of the category are still to be made, or to be shown
    // again after a crossing of 600 px.
    bool isBuildingCards() const { return m_cards.size() < m_shown.size() || m_heldFrom >= 0; }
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
    void fetchEnded();
    void rebuildCards();
    // Shows or makes the next `count` cards of the category (fewer at its
    // end).
    void buildMoreCards(int count);
    // How many cards, from the first, reach down into what is in sight.
    int cardsDownToSight() const;
    // Hides the cards below what is in sight until later turns.
    void holdCardsOutOfSight();
    // The cards shown or to be shown now: those before the held ones.
    int shownCards() const { return m_heldFrom >= 0 ? m_heldFrom : int(m_cards.size()); }
    // Lays every card out again for a new number of columns.
    void placeCards();
    // Adds the cards from `first` on to the grid as it is.
    void placeNewCards(int first);
    bool narrow() const;

    PlanDetailPage::Parts m_planDetail;
    PlansController *m_controller;
    bool m_isCurrent = false;
    PlanCategory m_category = PlanCategory::all;
    int m_columns = 0;
    bool m_cardsNarrow = false;
    // The plans of the category, whose cards are made in this order.
    QList<Plan> m_shown;
    QTimer *m_buildTimer = nullptr;
    int m_stretchRow = -1;
    // The first card hidden by a crossing until a later turn; -1: none.
    int m_heldFrom = -1;

    LoadingPage *m_frame = nullptr;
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
};

} // namespace tw
