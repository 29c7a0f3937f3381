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

    // The page moves `context.shell.pages`, keeps the message layer clear
    // through `context.shell.setSafeMessageOffset` (when set) and makes its
    // clock with `context.makeClock`. Without `checkSubscription` no
    // subscription check starts (galleries, screenshots).
    explicit HomePage(const ScreenContext &context, QWidget *parent = nullptr);
    HomePage(const ScreenContext &context, bool checkSubscription, QWidget *parent = nullptr);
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

    ScreenContext m_context;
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
