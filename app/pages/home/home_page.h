#pragma once

// The route "/home": the customer's frame after signing in. A page frame
// whose title names the page shown, the page view of the navigation items,
// and the navigation: a rail at the start edge on wide windows, a bar at the
// bottom on narrow ones (600 px and below). When it first shows it checks
// the subscription (HomeSubscriptionCheck) under a loading overlay that is
// there from its first frame. The page's offset ((0, -bar height) or (rail
// width, 0)) goes to the transient-message layer so messages stay clear of
// the navigation.

#include "common/page_clock.h"
#include "enum/enums.h"
#include "pages/home/home_navigation.h"
#include "pages/screen_context.h"

#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <optional>

namespace tw {

class CommonScaffold;
class HomePageView;
class HomeSubscriptionCheck;
class LoadingOverlay;
struct HomeState;

class HomePage : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kOffsetInterval{100};

    // What the frame reaches outside itself: the store (the navigation and
    // the subscription's steps), the controller and the proxy choices (the
    // pages, the profile's import and apply), a maker of its clock, the page
    // view's mover, and the message layer's offset (kept clear of the
    // navigation when set).
    struct Parts {
        AppStore *store = nullptr;
        AppController *controller = nullptr;
        ProxySelection *proxies = nullptr;
        std::function<PageClock *(QObject *owner)> makeClock;
        PageController *pages = nullptr;
        std::function<void(const QPointF &offset)> setSafeMessageOffset;

        Parts(const ScreenContext &context)
            : store(context.store)
            , controller(context.controller)
            , proxies(context.proxies)
            , makeClock(context.makeClock)
            , pages(context.shell.pages)
            , setSafeMessageOffset(context.shell.setSafeMessageOffset) {}
    };

    // Without `checkSubscription` no subscription check starts (galleries,
    // screenshots).
    explicit HomePage(const Parts &parts, QWidget *parent = nullptr);
    HomePage(const Parts &parts, bool checkSubscription, QWidget *parent = nullptr);
    ~HomePage() override;

    CommonScaffold *frame() const { return m_frame; }
    HomePageView *pageView() const { return m_view; }
    HomeNavigation *rail() const { return m_rail; }
    HomeNavigation *bar() const { return m_bar; }
    // The navigation in use now.
    HomeNavigation *navigation() const;
    LoadingOverlay *overlay() const { return m_overlay; }
    HomeSubscriptionCheck *check() const { return m_check; }
    PageClock &clock() const { return *m_clock; }
    // The frame's loading bar also shows while this is set (the controller's
    // runs through ShellUi::setHomeLoading).
    void setOutsideLoading(bool loading);

    // The title of a page label (kept while the label stays).
    QString titleFor(PageLabel label);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyHomeState(const HomeState &state);
    void syncPageController();
    void updateSafeMessageOffset();
    void writeOffset();
    void setOverlayShown(bool shown);

    AppStore *m_store;
    AppController *m_controller;
    PageController *m_pages;
    std::function<void(const QPointF &offset)> m_setSafeMessageOffset;
    NavigationLabels m_labels;
    PageClock *m_clock;
    CommonScaffold *m_frame;
    HomePageView *m_view;
    QWidget *m_sideSlot;
    QWidget *m_bottomSlot;
    HomeNavigation *m_rail;
    HomeNavigation *m_bar;
    LoadingOverlay *m_overlay;
    HomeSubscriptionCheck *m_check = nullptr;
    QString m_cachedTitle;
    std::optional<PageLabel> m_cachedTitleLabel;
    bool m_firstShown = false;
    bool m_mobile = true;
    int m_currentIndex = -1;
    std::optional<std::chrono::milliseconds> m_lastOffsetUpdate;
    PageClock::Id m_pendingOffset = 0;
};

} // namespace tw
