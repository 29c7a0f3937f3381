/*
 * Assembles the home page and ties its parts to the store and the controller. State flows one way:
 * a choice in the rail or bar goes to the controller, the store's home state changes, and
 * applyHomeState brings items, index and title back to the widgets. With a subscription check, the
 * constructor supplies its hooks and raises the overlay, and the first showEvent starts it. Work
 * that needs a finished layout, or must not run inside a state notification, is put off with a
 * zero timer. Offset writes for messages are also limited in rate by the page's clock.
 */
#include "pages/home/home_page.h"

#include "controller/app_controller.h"
#include "controller/proxy_selection.h"
#include "log/common_print.h"
#include "models/view_state.h"
#include "pages/home/home_navigation.h"
#include "pages/home/home_overlays.h"
#include "pages/home/home_page_view.h"
#include "pages/home/home_subscription_check.h"
#include "providers/account_states.h"
#include "providers/app_store.h"
#include "providers/derived_states.h"
#include "widgets/page_controller.h"
#include "widgets/scaffold.h"
#include "widgets/transient_message.h"

#include <QDateTime>
#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace tw {

namespace {

// The last item that carries the label; none when no item does.
std::optional<int> indexOfLabel(const QList<NavigationItem> &items, PageLabel label) {
    for (qsizetype i = items.size() - 1; i >= 0; --i)
        if (items[i].label == label)
            return int(i);
    return std::nullopt;
}

// Wraps a navigation in a plain widget that the page can show, hide and measure. The margins are
// zero so that writeOffset reads the size of the navigation without extra space.
QWidget *slotFor(QWidget *content) {
    auto *slot = new QWidget;
    auto *layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(content);
    return slot;
}

} // namespace

HomePage::HomePage(const Parts &parts, QWidget *parent)
    : HomePage(parts, true, parent) {}

HomePage::HomePage(const Parts &parts, bool checkSubscription, QWidget *parent)
    : QWidget(parent)
    , m_store(parts.store)
    , m_controller(parts.controller)
    , m_pages(parts.pages)
    , m_setSafeMessageOffset(parts.setSafeMessageOffset)
    , m_clock(parts.makeClock(this))
    , m_view(new HomePageView(*m_pages))
    , m_rail(new HomeNavigation(HomeNavigation::Look::rail, m_labels))
    , m_bar(new HomeNavigation(HomeNavigation::Look::bar, m_labels)) {
    m_sideSlot = slotFor(m_rail);
    m_bottomSlot = slotFor(m_bar);
    CommonScaffold::Options options;
    options.body = m_view;
    options.sideNavigation = m_sideSlot;
    options.bottomNavigationBar = m_bottomSlot;
    m_frame = new CommonScaffold(options, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);

    // The lambdas below keep these references, so the store and the controller must outlive the
    // page.
    AppController &controller = *m_controller;
    AppStore &store = *m_store;
    for (HomeNavigation *navigation : {m_rail, m_bar})
        connect(navigation, &HomeNavigation::destinationChosen, this,
                [&controller](int index) { controller.toPage(index); });
    // Only the setting is flipped. The rail hears of it through the appSetting subscription below,
    // which also covers changes made elsewhere.
    connect(m_rail, &HomeNavigation::labelToggleClicked, this, [&store] {
        store.appSetting().updateState([](const AppSettingProps &props) {
            AppSettingProps next = props;
            next.showLabel = !props.showLabel;
            return next;
        });
    });

    // m_check is created further down, so the callback reads it at the time of the tap. With a
    // check, the tap goes through it, and the overlay then follows its loadingChanged signal;
    // without one, the page hides the overlay directly.
    m_overlay = new LoadingOverlay(
        [this] {
            if (m_check)
                m_check->hideOverlay();
            else
                setOverlayShown(false);
        },
        this);

    if (checkSubscription) {
        HomeSubscriptionCheck::Hooks hooks;
        hooks.fetchSubscribeInfo = [&store]() { return store.account().fetchSubscribeInfo(); };
        hooks.profiles = [&store] { return store.config().profiles; };
        hooks.applyProfileSilently = [&controller]() { return controller.applyProfile(true); };
        hooks.download = [&controller](QString url) { return controller.downloadProfile(url); };
        // The proxies are dereferenced in this branch alone, so a page built without the check can
        // do without them.
        ProxySelection &proxies = *parts.proxies;
        hooks.store = [&controller, &proxies](Profile profile) {
            return HomeSubscriptionCheck::storeProfile(&controller, &proxies, std::move(profile));
        };
        hooks.retryAddress = [&controller](const QString &url) {
            return controller.importAddress(url);
        };
        hooks.deleteProfile = [&controller](QString id) { return controller.deleteProfile(id); };
        hooks.setStatus = [&store](const SubscriptionStatus &status) {
            store.account().subscriptionStatus().set(status);
        };
        // Looks up the position at the time of the call, since the items can change while the
        // check runs. If no item is the dashboard, the page stays where it is.
        hooks.showDashboard = [&store, &controller] {
            const QList<NavigationItem> items = store.derived().homeState().get().navigationItems;
            for (int i = 0; i < items.size(); ++i) {
                if (items[i].label == PageLabel::dashboard) {
                    controller.toPage(i);
                    return;
                }
            }
        };
        hooks.afterFrame = [this](std::function<void()> action) {
            // With the page as context, Qt drops the action if the page is destroyed before the
            // timer fires.
            QTimer::singleShot(0, this, std::move(action));
        };
        hooks.showMessage = [this](const TransientMessage &message) {
            showTransientMessage(m_view, message);
        };
        hooks.askRetry = [this](int retryCount, int maxRetries) {
            return RetryDialog::ask(this, retryCount, maxRetries);
        };
        hooks.nowMillis = [] { return QDateTime::currentMSecsSinceEpoch(); };
        hooks.log = [](const QString &line) { commonPrint().log(line); };
        // The hooks are moved away here, so each one has to be filled in before this line.
        m_check = new HomeSubscriptionCheck(std::move(hooks), *m_clock, this);
        connect(m_check, &HomeSubscriptionCheck::loadingChanged, this, &HomePage::setOverlayShown);
        // The dashboard's notice waits for the check: nothing pops over its
        // overlay, its counted retries or its dialog.
        store.account().homeCheckRunning().set(true);
        connect(m_check, &HomeSubscriptionCheck::ended, this,
                [&store] { store.account().homeCheckRunning().set(false); });
    }
    // From the very first frame while a check is to come.
    m_overlay->setVisible(m_check != nullptr);

    // Calls applyHomeState at once, still inside the constructor. The frame, the view, both
    // navigations and the slots therefore have to exist before this line.
    store.derived().homeState().subscribe(
        this, [this](const HomeState &state) { applyHomeState(state); }, {.fireImmediately = true});
    store.appSetting().subscribe(this,
                                 [this](const AppSettingProps &props) {
                                     m_rail->setShowLabels(props.showLabel);
                                     updateSafeMessageOffset();
                                 },
                                 {.fireImmediately = true});
}

HomePage::~HomePage() = default;

HomeNavigation *HomePage::navigation() const {
    // Both navigations exist all the time and receive the same items and index; the view mode
    // decides which one is visible.
    return m_mobile ? m_bar : m_rail;
}

void HomePage::setOutsideLoading(bool loading) {
    m_frame->setOutsideLoading(loading);
}

void HomePage::setOverlayShown(bool shown) {
    m_overlay->setVisible(shown);
    if (shown)
        m_overlay->raise();
}

QString HomePage::titleFor(PageLabel label) {
    // A cache of one title. An empty m_cachedTitleLabel differs from every label, so the first
    // call and the first one after a language change look the text up.
    if (m_cachedTitleLabel != label) {
        m_cachedTitleLabel = label;
        m_cachedTitle = m_labels.labelOf(label);
    }
    return m_cachedTitle;
}

// Runs at construction and on each change of the home state. The items go in before the index,
// because setCurrentIndex marks destinations that must already be there.
void HomePage::applyHomeState(const HomeState &state) {
    m_mobile = state.viewMode == ViewMode::mobile;
    m_bottomSlot->setVisible(m_mobile);
    m_sideSlot->setVisible(!m_mobile);
    m_rail->setItems(state.navigationItems);
    m_bar->setItems(state.navigationItems);
    m_view->setItems(state.navigationItems);

    const std::optional<int> labelled = indexOfLabel(state.navigationItems, state.pageLabel);
    // A label that no item carries marks the first destination. The title still shows the label's
    // own text until the deferred toPage(0) below changes the page; with an empty list there is no
    // page to go to, and that step is skipped.
    const int index = labelled.value_or(0);
    m_rail->setCurrentIndex(index);
    m_bar->setCurrentIndex(index);
    const QString title = titleFor(state.pageLabel);
    if (m_frame->title() != title)
        m_frame->setTitle(title);
    if (!labelled && !state.navigationItems.isEmpty()) {
        // The title names the page shown: the label follows the first item.
        QPointer<HomePage> self(this);
        // Deferred so that the controller does not change the page while the state's subscribers
        // are still being told of the current one.
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->m_controller->toPage(0);
        });
    }
    syncPageController();
    updateSafeMessageOffset();
}

// Brings the page view to the index of the current label. A negative m_currentIndex means that
// nothing was applied yet. If the label moves from item 0 to item 2 because the controller turned
// the page, the view already reports 2 and the method ends; if something else set the label, the
// view still reports 0 and a deferred toPage follows.
void HomePage::syncPageController() {
    const HomeState state = m_store->derived().homeState().get();
    const int index = indexOfLabel(state.navigationItems, state.pageLabel).value_or(0);
    if (index == m_currentIndex)
        return;
    const bool first = m_currentIndex < 0;
    // Stored before the early returns below, so a second notification for the same index does not
    // queue another move.
    m_currentIndex = index;
    if (m_pages->page() == index)
        return;
    if (first) {
        // A new home page starts on the current page at once.
        m_pages->jumpTo(index);
        return;
    }
    // The label moved without the controller (another page set it): the
    // view follows after this frame.
    QPointer<HomePage> self(this);
    QTimer::singleShot(0, this, [self, index] {
        // Asked again because the page may have reached the index, or been destroyed, while the
        // timer waited.
        if (self && self->m_pages->page() != index)
            self->m_controller->toPage(index, true);
    });
}

void HomePage::updateSafeMessageOffset() {
    // Before the first show the navigation has no final size, and showEvent calls this again
    // afterwards. The setter may also be missing.
    if (!m_firstShown || !m_setSafeMessageOffset)
        return;
    // At most one write per 100 ms, and the last change is never lost: a
    // change inside the interval is written when it ends.
    const auto now = m_clock->now();
    // With an interval of 100 ms and a write at 0, a change at 30 sets a timer for the remaining
    // 70, and a change at 50 finds it pending and adds none. When it fires, 100 is no longer below
    // the interval, so the call passes and reads the sizes of that moment.
    if (m_lastOffsetUpdate && now - *m_lastOffsetUpdate < kOffsetInterval) {
        if (!m_clock->isPending(m_pendingOffset)) {
            QPointer<HomePage> self(this);
            m_pendingOffset = m_clock->after(kOffsetInterval - (now - *m_lastOffsetUpdate), [self] {
                if (self)
                    self->updateSafeMessageOffset();
            });
        }
        return;
    }
    m_lastOffsetUpdate = now;
    // After the frame, when the navigation has its size.
    QPointer<HomePage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->writeOffset();
    });
}

void HomePage::writeOffset() {
    const auto &setOffset = m_setSafeMessageOffset;
    if (!setOffset)
        return;
    // A bottom slot 65 px high gives (0, -65), which moves messages up above the bar; a side slot
    // 88 px wide gives (88, 0), which moves them past the rail.
    if (m_mobile)
        setOffset(QPointF(0, -m_bottomSlot->height()));
    else
        setOffset(QPointF(m_sideSlot->width(), 0));
}

void HomePage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (m_firstShown)
        return;
    // Set before the timer is queued, so hiding and showing the page again neither starts the
    // check twice nor repeats the first offset.
    m_firstShown = true;
    m_overlay->raise();
    QPointer<HomePage> self(this);
    // After the first frame: the check starts and the offset is written
    // (messages would otherwise wait for the first change).
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        if (self->m_check)
            self->m_check->start();
        self->updateSafeMessageOffset();
    });
}

void HomePage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // A resize drag sends many of these events; the interval in updateSafeMessageOffset keeps the
    // writes down.
    updateSafeMessageOffset();
}

void HomePage::changeEvent(QEvent *event) {
    if (event->type() == QEvent::LanguageChange) {
        // Texts follow the language: the title is computed anew.
        m_cachedTitleLabel.reset();
        // Both caches have to go before titleFor runs: the page's own title and the shared labels
        // it is read from. If either stayed, the frame could get the old language's text again.
        m_labels.clear();
        const HomeState state = m_store->derived().homeState().get();
        m_frame->setTitle(titleFor(state.pageLabel));
    }
    QWidget::changeEvent(event);
}

} // namespace tw
