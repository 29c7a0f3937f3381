#pragma once

// The subscription card at the top of the dashboard: who is signed in, the
// plan, its expiry, the traffic used and, when something needs doing, one
// button (buy a plan, renew, buy a traffic reset). Its controller loads the
// account and the subscription and publishes them; the load started last wins,
// older answers are dropped. A payment loads it again at once and 300 ms
// later.

#include "models/panel_records.h"
#include "models/panel_shop.h"
#include "pages/screen_context.h"
#include "pages/shop/plan_detail_page.h"
#include "tabs/dashboard/dashboard_controller.h"
#include "tabs/dashboard/dashboard_rules.h"

#include <QWidget>

#include <optional>
#include <utility>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tw {

class IconButton;
class LoadStateView;
class PageClock;

class SubscriptionCard : public QWidget {
    Q_OBJECT
public:
    // What the card reaches itself: the store (the payments, the plans
    // page's place) and the controller (to show the plans page).
    struct Parts {
        AppStore *store = nullptr;
        AppController *controller = nullptr;
        PlanDetailPage::Parts planDetail;

        Parts(const ScreenContext &context)
            : store(context.store)
            , controller(context.controller)
            , planDetail(context) {}
    };

    // `controller` loads; `clock` (the page's) times the second load after a payment.
    SubscriptionCard(const Parts &parts, DashboardController &controller, PageClock &clock,
                     QWidget *parent = nullptr);

    // Loads account and subscription again (never fails towards the caller).
    void refreshData();

    LoadStateView *stateView() const { return m_view; }
    dashboard::CardFigures figures() const;
    QString emailText() const;
    QString planText() const;
    QString badgeText() const;
    QString usageText() const;
    QString resetText() const; // empty when the line is hidden
    QPushButton *actionButton() const { return m_action; }
    IconButton *eyeButton() const { return m_eye; }
    int loadsStarted() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void draw();
    void navigateToPlanDetail(qint64 planId);
    void render();
    void onAction();

    AppStore *m_store;
    AppController *m_app;
    PlanDetailPage::Parts m_planDetail;
    DashboardController &m_controller;
    PageClock &m_clock;
    LoadStateView *m_view;
    QWidget *m_content;
    QLabel *m_email;
    IconButton *m_eye;
    QLabel *m_plan;
    QLabel *m_expiryCaption;
    QLabel *m_badge;
    QLabel *m_usedCaption;
    QLabel *m_usage;
    QProgressBar *m_bar;
    QWidget *m_resetRow;
    QLabel *m_reset;
    QPushButton *m_action;
    std::optional<UserInfo> m_userInfo;
    std::optional<SubscribeInfo> m_subscribeInfo;
    bool m_showFullEmail = true;
    // The load drawn last: (its state, its number).
    std::optional<std::pair<DashboardController::CardLoad, int>> m_drawnLoad;
};

} // namespace tw
