#pragma once

// The dashboard, first page of the home frame: banners, the subscription
// card and server selector, the routing-mode pills and traffic tiles in a
// column that scrolls, and below it the connect button, always in sight.
// On a short page the banners give way, so the card and the selector stay
// above the button.
// Each time it becomes the page shown it hands the bell (notice centre) and
// the quick-options drawer to the frame, checks for a notice to pop (once
// per sign-in, after the home page's subscription check has ended) and
// reloads the banners. A payment reloads the subscription card. What waits
// is its controller's (`DashboardController`), which the app keeps for every
// dashboard it builds.

#include "models/panel_remote_config.h"
#include "pages/screen_context.h"
#include "pages/support/notice_page.h"
#include "tabs/dashboard/banner_carousel.h"
#include "tabs/dashboard/campus_card.h"
#include "tabs/dashboard/server_selector.h"
#include "tabs/dashboard/subscription_card.h"
#include "tabs/settings/network_items.h"
#include "widgets/page_contract.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QScrollArea;
class QVBoxLayout;

class QFrame;

namespace tw {

namespace reactive {
template <class T> class Computed;
}
class DashboardController;
class IconButton;
class NoticeDialog;
class OutboundModeTabs;
class PageClock;
class SheetTitle;
class StartButton;
class TrafficUsage;

class DashboardTab : public QWidget, public PageContract {
    Q_OBJECT
public:
    // What the page reaches itself: the store, the controller (connecting,
    // the routing mode) and a maker of its clock; and the parts of its cards.
    struct Parts {
        AppStore *store = nullptr;
        AppController *controller = nullptr;
        std::function<PageClock *(QObject *owner)> makeClock;
        BannerCarousel::Parts banners;
        SubscriptionCard::Parts card;
        ServerSelector::Parts selector;
        CampusCard::Parts campus;
        NoticePage::Parts notices;
        NetworkItem::Parts network;

        Parts(const ScreenContext &context)
            : store(context.store)
            , controller(context.controller)
            , makeClock(context.makeClock)
            , banners(context)
            , card(context)
            , selector(context)
            , campus(context)
            , notices(context)
            , network(context) {}
    };

    // `sheetMemory` and `controller` are kept by the creator for as long as
    // the app runs.
    DashboardTab(const Parts &parts, ServerSheetMemory &sheetMemory,
                 DashboardController &controller, QWidget *parent = nullptr);
    ~DashboardTab() override;

    QList<QWidget *> actions() const override;

    IconButton *noticeButton() const { return m_bell; }
    IconButton *drawerButton() const { return m_drawerButton; }
    BannerCarousel *banners() const { return m_banners; }
    SubscriptionCard *subscriptionCard() const { return m_card; }
    ServerSelector *serverSelector() const { return m_selector; }
    OutboundModeTabs *modeTabs() const { return m_modes; }
    TrafficUsage *trafficUsage() const { return m_traffic; }
    StartButton *startButton() const { return m_start; }
    PageClock &clock() const { return *m_clock; }
    // Whether a notice has been popped (or is scheduled) for this sign-in.
    bool noticeShown() const;
    int sideMargin() const;
    // The drawer's body while it is open.
    QWidget *drawer() const { return m_drawer; }

    void showFeaturesDrawer();

signals:
    void noticePopped(tw::NoticeDialog *dialog);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void onBecameCurrent();
    void applySchemeColours();
    void scheduleNotice();
    void popNoticeOnceClear();
    void showBanners(const QList<Carousel> &items);
    QWidget *buildDrawer();
    void openNetworkSheet(QWidget *from, const QString &which, const SheetTitle &title);

    AppStore *m_store;
    CampusCard::Parts m_campusParts;
    NoticePage::Parts m_notices;
    NetworkItem::Parts m_network;
    DashboardController &m_controller;
    PageClock *m_clock;
    QScrollArea *m_scroll;
    QVBoxLayout *m_column;
    QVBoxLayout *m_footer;
    IconButton *m_bell;
    IconButton *m_drawerButton;
    QFrame *m_mainCard;
    BannerCarousel *m_banners;
    SubscriptionCard *m_card;
    ServerSelector *m_selector;
    OutboundModeTabs *m_modes;
    TrafficUsage *m_traffic;
    StartButton *m_start;
    QPointer<QWidget> m_drawer;
    std::shared_ptr<reactive::Computed<bool>> m_current;
};

} // namespace tw
