/*
 * Builds the dashboard page and its quick-options drawer, and times the notice popup. The
 * constructor makes the widgets first and subscribes to the store and the dashboard controller
 * afterwards, because the current-page subscription fires at once and its handler needs them in
 * place. Becoming the current page starts the notice check and the banner load, and the
 * controller's signals lead on to scheduleNotice and showBanners. A notice then passes a
 * half-second delay and a wait for messages on screen before it is taken from the controller and
 * shown.
 */
#include "tabs/dashboard/dashboard_tab.h"

#include "common/page_clock.h"
#include "controller/app_controller.h"
#include "l10n/app_localizations.h"
#include "l10n/run_time_keys.h"
#include "log/common_print.h"
#include "log/spawn_logged.h"
#include "pages/support/notice_page.h"
#include "providers/account_states.h"
#include "providers/app_store.h"
#include "providers/state_families.h"
#include "tabs/dashboard/banner_carousel.h"
#include "tabs/dashboard/campus_card.h"
#include "tabs/dashboard/dashboard_controller.h"
#include "tabs/dashboard/dashboard_rules.h"
#include "tabs/dashboard/notice_dialog.h"
#include "tabs/dashboard/quick_controls.h"
#include "tabs/dashboard/server_selector.h"
#include "tabs/dashboard/start_button.h"
#include "tabs/dashboard/subscription_card.h"
#include "tabs/settings/network_items.h"
#include "widgets/context.h"
#include "widgets/dialogs.h"
#include "widgets/icons.h"
#include "widgets/navigator.h"
#include "widgets/sheets.h"
#include "widgets/theme.h"
#include "widgets/toolkit_texts.h"
#include "widgets/transient_message.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace tw {

using namespace dashboard;

namespace {

// A quick control's sheet: its switch row and the row it leads to ("tun" or
// "systemProxy").
QWidget *networkRows(const NetworkItem::Parts &parts, const QString &which) {
    auto *rows = new QWidget;
    auto *column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    // Anything other than "tun" gets the system proxy rows, so a further kind of sheet needs a
    // branch of its own here.
    if (which == QLatin1String("tun")) {
        column->addWidget(new TUNItem(parts, rows));
        column->addWidget(new TunStackItem(parts, rows));
    } else {
        column->addWidget(new SystemProxyItem(parts, rows));
        column->addWidget(new BypassDomainItem(parts, rows));
    }
    // Takes up the spare height, so the rows keep to the top of a tall sheet.
    column->addStretch();
    return rows;
}

// The quick-options drawer's header: tinted with the primary colour at 8 %,
// a dashboard icon, the title and a close button. The side sheet shows no
// bar of its own above it.
class DrawerHeader : public QWidget {
public:
    explicit DrawerHeader(QWidget *parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("drawerHeader"));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 8, 8, 8);
        row->setSpacing(12);
        row->addWidget(iconLabel(QStringLiteral("dashboard"), primaryColour, 24, this));
        m_title = textLabel(appLocalizations().feature(), textTheme(this).titleLarge, this);
        // The stretch gives the title all the spare width and so pushes the close button to the
        // far edge.
        row->addWidget(m_title, 1);
        auto *close =
            new IconButton(QStringLiteral("close"), toolkitText(ToolkitText::close), this);
        row->addWidget(close);
        connect(close, &QAbstractButton::clicked, this, [this] { closeRoute(this); });
    }

protected:
    // The tint is worked out from the scheme at every paint, so no colour is stored that a change
    // of theme could leave stale.
    void paintEvent(QPaintEvent *) override {
        QColor tint = colorScheme(this).primary;
        tint.setAlphaF(0.08);
        QPainter painter(this);
        painter.fillRect(rect(), tint);
    }
    void changeEvent(QEvent *event) override {
        if (event->type() == QEvent::LanguageChange)
            m_title->setText(appLocalizations().feature());
        QWidget::changeEvent(event);
    }

private:
    // Kept so that a change of language can set the text again.
    QLabel *m_title;
};

} // namespace

// The campus, notice and network parts are copied into members because the drawer, the notice
// centre and the sheets are built later, on demand, when `parts` may be gone. The controller is
// held by reference and has to outlive the page.
DashboardTab::DashboardTab(const Parts &parts, ServerSheetMemory &sheetMemory,
                           DashboardController &controller, QWidget *parent)
    : QWidget(parent)
    , m_store(parts.store)
    , m_campusParts(parts.campus)
    , m_notices(parts.notices)
    , m_network(parts.network)
    , m_controller(controller)
    , m_clock(parts.makeClock(this)) {
    const AppLocalizations &l = appLocalizations();
    setAccessibleName(pageTitle(PageLabel::dashboard));

    m_bell = new IconButton(QStringLiteral("notifications"), l.noticeCenter(), this);
    m_bell->setIconColor(colorScheme(this).primary);
    // Both action buttons are children of the page but sit in none of its layouts. Left visible,
    // they would appear in the page's corner until whoever calls actions() has placed them.
    m_bell->hide();
    connect(m_bell, &QAbstractButton::clicked, this, [this] { NoticePage::open(this, m_notices); });
    m_drawerButton = new IconButton(QStringLiteral("menu_open"), l.feature(), this);
    m_drawerButton->setIconColor(colorScheme(this).primary);
    m_drawerButton->hide();
    connect(m_drawerButton, &QAbstractButton::clicked, this, &DashboardTab::showFeaturesDrawer);

    // The connect button stays in sight below the scrolling column (the
    // cards above it scroll, it does not), and it is the page's first stop
    // for Tab: made before the column, it comes first in the focus chain.
    AppStore &store = *m_store;
    AppController *app = parts.controller;
    auto *footer = new QWidget(this);
    m_footer = new QVBoxLayout(footer);
    m_footer->setSpacing(0);
    m_start = new StartButton(
        store, [app](bool isStart) { return app->updateStatus(isStart); }, footer);
    m_footer->addWidget(m_start, 0, Qt::AlignHCenter);

    auto *content = new QWidget;
    // The margins of this column and of the footer are set in resizeEvent, since they depend on
    // the window's width.
    m_column = new QVBoxLayout(content);
    m_column->setSpacing(0);
    m_column->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    m_banners = new BannerCarousel(parts.banners, *m_clock, content);
    m_column->addWidget(m_banners);
    m_column->addSpacing(4);

    auto *mainCard = new QFrame(content);
    // The style sheet in applySchemeColours selects the frame by this name, so the two must agree.
    // Selecting by name also keeps the background off the widgets inside the card.
    mainCard->setObjectName(QStringLiteral("dashboardMainCard"));
    auto *mainColumn = new QVBoxLayout(mainCard);
    mainColumn->setContentsMargins(0, 0, 0, 0);
    mainColumn->setSpacing(2);
    m_card = new SubscriptionCard(parts.card, m_controller, *m_clock, mainCard);
    mainColumn->addWidget(m_card);
    m_selector = new ServerSelector(parts.selector, sheetMemory, m_controller, mainCard);
    mainColumn->addWidget(m_selector);
    m_mainCard = mainCard;
    // Needs m_mainCard, m_bell and m_drawerButton to exist already, as it colours all three.
    applySchemeColours();
    // Colours taken from the scheme follow a change of theme (light, dark,
    // another seed) while the page lives.
    connect(&theme(), &Theme::changed, this, &DashboardTab::applySchemeColours);
    m_column->addWidget(mainCard);
    m_column->addSpacing(8);

    m_modes = new OutboundModeTabs(store, *app, content);
    m_column->addWidget(m_modes);
    m_column->addSpacing(5);
    m_traffic = new TrafficUsage(store, content);
    m_column->addWidget(m_traffic);

    m_scroll = new QScrollArea(this);
    // Lets the content follow the viewport's width; without it the column would keep its own size
    // when the page is resized.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidget(content);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The scroll area gets all the spare height, while the footer keeps just what the connect
    // button needs.
    layout->addWidget(m_scroll, 1);
    layout->addWidget(footer);

    // The number delivered is not looked at: its arrival alone asks the card for fresh data.
    store.account().paymentSuccess().subscribe(this, [this](const int &) {
        if (m_card)
            m_card->refreshData();
    });
    // Acts when the check stops running, for a notice that is ready by then; the start of a check
    // does nothing here.
    store.account().homeCheckRunning().subscribe(this, [this](const bool &running) {
        if (!running && m_controller.noticeReady())
            scheduleNotice();
    });
    connect(&m_controller, &DashboardController::noticeWaiting, this,
            &DashboardTab::scheduleNotice);
    connect(&m_controller, &DashboardController::bannersLoaded, this, &DashboardTab::showBanners);
    // Held in a member so that the page keeps its share in the computed value it subscribes to.
    m_current = store.families().isCurrentPage(PageLabel::dashboard);
    // The immediate first call may bring a null `previous`, which counts as "not current": a page
    // built while the dashboard is current runs onBecameCurrent straight away. After that a step
    // from false to true runs it, and true to true does not.
    m_current->subscribe(this,
                         [this](const bool *previous, const bool &now) {
                             if (now && (!previous || !*previous))
                                 onBecameCurrent();
                         },
                         {.fireImmediately = true});
    // Sets the margins and the banners' room before the first real resize arrives. The null event
    // tells the handler to skip the base class.
    resizeEvent(nullptr);
}

DashboardTab::~DashboardTab() = default;

// Runs from the constructor and on each theme change. The style sheet holds the colour as fixed
// text, so a new scheme needs the whole sheet written again.
void DashboardTab::applySchemeColours() {
    const ColorScheme &scheme = colorScheme(this);
    m_mainCard->setStyleSheet(QStringLiteral("#dashboardMainCard { border-radius: 12px; "
                                             "background: %1; }")
                                  .arg(scheme.surfaceContainerLow.name()));
    m_bell->setIconColor(scheme.primary);
    m_drawerButton->setIconColor(scheme.primary);
}

QList<QWidget *> DashboardTab::actions() const {
    return {m_bell, m_drawerButton};
}

// Goes by the window's width rather than the page's own, which can be smaller when the frame puts
// something beside the page.
int DashboardTab::sideMargin() const {
    return dashboardSideMargin(window() ? window()->width() : width());
}

// Gives the scrolling column and the footer the same side margins, so the connect button stays in
// line with the cards. The banners' room is judged by the height of the page, not of the window.
// `event` is null when the constructor calls.
void DashboardTab::resizeEvent(QResizeEvent *event) {
    if (event)
        QWidget::resizeEvent(event);
    const int side = sideMargin();
    m_column->setContentsMargins(side, 8, side, 0);
    m_footer->setContentsMargins(side, 6, side, 8);
    m_banners->setRoom(bannersHaveRoom(height()));
}

void DashboardTab::onBecameCurrent() {
    initPageState(this);
    // A notice the last dashboard had no time to pop pops here.
    if (m_controller.noticeReady())
        scheduleNotice();
    // Neither task is waited for here. What they find reaches the page through the controller's
    // signals connected in the constructor.
    spawnLogged(m_controller.checkNotices(), QStringLiteral("checking the notices"));
    spawnLogged(m_controller.loadBanners(), QStringLiteral("loading the banners"));
}

bool DashboardTab::noticeShown() const {
    return m_store->account().noticeShown().get();
}

// The clock may call back after the page has been destroyed, hence the guarded pointer. Calls are
// not merged: each starts its own 500 ms wait, and one that finds no notice left to take ends
// without a dialog.
void DashboardTab::scheduleNotice() {
    QPointer<DashboardTab> self(this);
    m_clock->after(std::chrono::milliseconds(500), [self] {
        if (self)
            self->popNoticeOnceClear();
    });
}

void DashboardTab::popNoticeOnceClear() {
    // A message on screen (the home check's "updated after retry") would be
    // covered by the dialog and never read: the notice waits until it has
    // gone, and until any message that replaced it has gone too.
    if (TransientMessageView *shown = TransientMessageView::current()) {
        // `destroyed` is emitted while the message is still being torn down. The queued connection
        // puts the next look off until the event loop runs again, and that look starts from the
        // top, so a replacement message brings another wait. If the page goes first, Qt drops the
        // connection.
        connect(shown, &QObject::destroyed, this, &DashboardTab::popNoticeOnceClear,
                Qt::QueuedConnection);
        return;
    }
    // Taken only now: a notice whose page went meanwhile stays for the next.
    const std::optional<NoticeChoice> notice = m_controller.takeNotice();
    if (!notice)
        return;
    const QSize area = window() ? window()->size() : size();
    auto *dialog = new NoticeDialog(notice->title, notice->content, area);
    // Becomes null if the dialog is destroyed during the call that shows it, so the signal below
    // never carries a dangling pointer.
    QPointer<NoticeDialog> guard(dialog);
    connect(dialog, &NoticeDialog::closeRequested, dialog, [dialog] { closeDialog(dialog); });
    spawnLogged(ignoringResult(showCommonDialog<bool>(this, dialog)),
                QStringLiteral("a dashboard sheet"));
    if (guard)
        emit noticePopped(guard);
}

// An empty list clears the carousel at once; a filled one is set a moment later.
void DashboardTab::showBanners(const QList<Carousel> &items) {
    if (items.isEmpty()) {
        m_banners->setItems({});
        commonPrint().log(QString::fromUtf8("轮播组件不显示"));
        return;
    }
    // Runs on the next turn of the event loop, after the emission that brought the list has
    // finished. The list is captured by value because the reference may not last that long, and
    // with the page as context the call is dropped if the page is gone.
    QTimer::singleShot(0, this, [this, items] {
        m_banners->setItems(items);
        commonPrint().log(QString::fromUtf8("数据已更新"));
    });
}

// Makes a new body for every opening and returns it without a parent, for the caller to hand to
// the side sheet. The cards sit in a grid of two by two.
QWidget *DashboardTab::buildDrawer() {
    auto *drawer = new QWidget;
    auto *column = new QVBoxLayout(drawer);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new DrawerHeader(drawer));
    auto *scroll = new QScrollArea(drawer);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(scroll, 1);
    auto *body = new QWidget;
    auto *grid = new QGridLayout(body);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setSpacing(8);
    // Makes the press handler for a card. Key and title are captured by value, since the
    // references end with this call; `from` is the card pressed, supplied by the card itself.
    // Titles are given as functions, so the wording is not fixed when the drawer is built.
    const auto open = [this](const QString &which, const SheetTitle &title) {
        return [this, which, title](QWidget *from) { openNetworkSheet(from, which, title); };
    };
    AppStore &store = *m_store;
    grid->addWidget(makeSystemProxyCard(store,
                                        open(QStringLiteral("systemProxy"),
                                             [] { return appLocalizations().systemProxy(); }),
                                        body),
                    0, 0);
    grid->addWidget(new IntranetIpCard(store, body), 0, 1);
    grid->addWidget(
        makeTunCard(store, open(QStringLiteral("tun"), [] { return appLocalizations().tun(); }),
                    body),
        1, 0);
    grid->addWidget(new CampusCard(m_campusParts, *m_clock, body), 1, 1);
    // Equal stretch keeps both card columns the same width, whatever their texts need.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // Row 2 holds no card: it absorbs the spare height, so rows 0 and 1 stay together at the top.
    grid->setRowStretch(2, 1);
    scroll->setWidget(body);
    return drawer;
}

void DashboardTab::showFeaturesDrawer() {
    QWidget *body = buildDrawer();
    // A QPointer, so drawer() turns null by itself once the body is destroyed.
    m_drawer = body;
    // At most 400 wide and never wider than the window: a window of 360 gives 360, one of 1200
    // gives 400.
    const int width = std::min(400, window() ? window()->width() : 400);
    // No title: the drawer brings its own header.
    spawnLogged(ignoringResult(showModalSideSheet<bool>(this, body, width, true, SheetTitle())),
                QStringLiteral("a dashboard sheet"));
}

// The sheet is shown from the pressed card, which lives in the drawer, and not from the page. Its
// rows are built anew each time from the stored network parts.
void DashboardTab::openNetworkSheet(QWidget *from, const QString &which, const SheetTitle &title) {
    QWidget *rows = networkRows(m_network, which);
    spawnLogged(ignoringResult(showSheet<bool>(from, rows, title)),
                QStringLiteral("a dashboard sheet"));
}

} // namespace tw
