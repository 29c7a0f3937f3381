#include "tabs/dashboard/dashboard_tab.h"

#include "common/error_text.h"
#include "common/page_clock.h"
#include "controller/app_controller.h"
#include "l10n/app_localizations.h"
#include "l10n/run_time_keys.h"
#include "log/common_print.h"
#include "log/spawn_logged.h"
#include "panel/api_service.h"
#include "panel/config_service.h"
#include "providers/account_states.h"
#include "providers/app_store.h"
#include "providers/state_families.h"
#include "tabs/dashboard/banner_carousel.h"
#include "tabs/dashboard/campus_card.h"
#include "tabs/dashboard/dashboard_rules.h"
#include "tabs/dashboard/notice_dialog.h"
#include "tabs/dashboard/quick_controls.h"
#include "tabs/dashboard/server_selector.h"
#include "tabs/dashboard/start_button.h"
#include "tabs/dashboard/subscription_card.h"
#include "widgets/context.h"
#include "widgets/dialogs.h"
#include "widgets/icons.h"
#include "widgets/sheets.h"
#include "widgets/theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace tw {

using namespace dashboard;

DashboardTab::DashboardTab(DashboardDeps deps, QWidget *parent)
    : QWidget(parent)
    , m_deps(std::move(deps))
    , m_clock(m_deps.clock ? m_deps.clock : new PageClock(this)) {
    if (!m_deps.openNotices)
        m_deps.openNotices = openNoticePlaceholder;
    if (!m_deps.openPlanDetail)
        m_deps.openPlanDetail = openPlanDetailPlaceholder;
    const AppLocalizations &l = appLocalizations();
    setAccessibleName(pageTitle(PageLabel::dashboard));

    m_bell = new IconButton(QStringLiteral("notifications"), l.noticeCenter(), this);
    m_bell->setIconColor(colorScheme(this).primary);
    m_bell->hide();
    connect(m_bell, &QAbstractButton::clicked, this, [this] { m_deps.openNotices(this); });
    m_drawerButton = new IconButton(QStringLiteral("menu_open"), l.feature(), this);
    m_drawerButton->setIconColor(colorScheme(this).primary);
    m_drawerButton->hide();
    connect(m_drawerButton, &QAbstractButton::clicked, this, &DashboardTab::showFeaturesDrawer);

    auto *content = new QWidget;
    m_column = new QVBoxLayout(content);
    m_column->setSpacing(0);
    m_column->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    m_banners = new BannerCarousel(BannerCarousel::Deps{*m_clock, {}, {}}, content);
    m_column->addWidget(m_banners);
    m_column->addSpacing(4);

    auto *mainCard = new QFrame(content);
    mainCard->setObjectName(QStringLiteral("dashboardMainCard"));
    auto *mainColumn = new QVBoxLayout(mainCard);
    mainColumn->setContentsMargins(0, 0, 0, 0);
    mainColumn->setSpacing(2);
    m_card =
        new SubscriptionCard(SubscriptionCard::Deps{m_deps.store, m_deps.controller, m_deps.api,
                                                    *m_clock, m_deps.openPlanDetail},
                             mainCard);
    mainColumn->addWidget(m_card);
    ServerSelector::Deps selectorDeps{m_deps.store, m_deps.controller, m_deps.proxies, m_deps.api,
                                      {},           m_deps.delayTest};
    selectorDeps.buildProxiesView = m_deps.buildProxiesView;
    m_selector = new ServerSelector(selectorDeps, mainCard);
    mainColumn->addWidget(m_selector);
    m_mainCard = mainCard;
    applySchemeColours();
    // Colours taken from the scheme follow a change of theme (light, dark,
    // another seed) while the page lives.
    connect(&theme(), &Theme::changed, this, &DashboardTab::applySchemeColours);
    m_column->addWidget(mainCard);
    m_column->addSpacing(8);

    m_modes = new OutboundModeTabs(m_deps.store, m_deps.controller, content);
    m_column->addWidget(m_modes);
    m_column->addSpacing(5);
    m_traffic = new TrafficUsage(m_deps.store, content);
    m_column->addWidget(m_traffic);
    m_column->addSpacing(6);
    AppController *controller = &m_deps.controller;
    m_start = new StartButton(
        m_deps.store, [controller](bool isStart) { return controller->updateStatus(isStart); },
        content);
    m_column->addWidget(m_start, 0, Qt::AlignHCenter);

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidget(content);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);

    m_deps.store.account().paymentSuccess().subscribe(this, [this](const int &) {
        if (m_card)
            m_card->refreshData();
    });
    m_current = m_deps.store.families().isCurrentPage(PageLabel::dashboard);
    m_current->subscribe(this,
                         [this](const bool *previous, const bool &now) {
                             if (now && (!previous || !*previous))
                                 onBecameCurrent();
                         },
                         {.fireImmediately = true});
    resizeEvent(nullptr);
}

DashboardTab::~DashboardTab() = default;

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

int DashboardTab::sideMargin() const {
    return dashboardSideMargin(window() ? window()->width() : width());
}

void DashboardTab::resizeEvent(QResizeEvent *event) {
    if (event)
        QWidget::resizeEvent(event);
    const int side = sideMargin();
    m_column->setContentsMargins(side, 8, side, 88);
}

void DashboardTab::onBecameCurrent() {
    initPageState(this);
    spawnLogged(checkNotices(), QStringLiteral("checking the notices"));
    spawnLogged(loadCarouselData(), QStringLiteral("loading the banners"));
}

QCoro::Task<void> DashboardTab::checkNotices() {
    if (m_noticeShown)
        co_return;
    QPointer<DashboardTab> self(this);
    std::optional<NoticeChoice> chosen;
    try {
        QCoro::Task<RemoteConfig> fetching = m_deps.config.fetchConfig();
        const RemoteConfig config = co_await fetching;
        if (!self || config.notice != 1)
            co_return;
        QCoro::Task<QList<Json>> listing = m_deps.api.fetchNotices();
        const QList<Json> notices = co_await listing;
        if (!self || notices.isEmpty())
            co_return;
        Json list = Json::array();
        for (const Json &notice : notices)
            list.push_back(notice);
        chosen = pickNotice(list);
    } catch (...) {
        commonPrint().log(QString::fromUtf8("检查公告时出错: ") +
                          describeError(std::current_exception()));
        co_return;
    }
    if (!self || !chosen || m_noticeShown)
        co_return;
    m_noticeShown = true;
    const NoticeChoice notice = *chosen;
    m_clock->after(std::chrono::milliseconds(500), [self, notice] {
        if (!self)
            return;
        const QSize area = self->window() ? self->window()->size() : self->size();
        auto *dialog = new NoticeDialog(notice.title, notice.content, area);
        QPointer<NoticeDialog> guard(dialog);
        connect(dialog, &NoticeDialog::closeRequested, dialog, [dialog] { closeDialog(dialog); });
        spawnLogged(ignoringResult(showCommonDialog<bool>(self, dialog)),
                    QStringLiteral("a dashboard sheet"));
        if (guard)
            emit self->noticePopped(guard);
    });
}

QCoro::Task<void> DashboardTab::loadCarouselData() {
    QPointer<DashboardTab> self(this);
    std::optional<RemoteConfig> config;
    try {
        QCoro::Task<RemoteConfig> fetching = m_deps.config.fetchConfig();
        config = co_await fetching;
    } catch (...) {
        commonPrint().log(QStringLiteral("Loading the banners failed: ") +
                          describeError(std::current_exception()));
    }
    if (!self)
        co_return;
    if (!config) {
        m_banners->setItems({});
        co_return;
    }
    const QList<Carousel> items = config->carousel;
    QTimer::singleShot(0, this, [this, items] {
        m_banners->setItems(items);
        commonPrint().log(items.isEmpty() ? QString::fromUtf8("轮播组件不显示")
                                          : QString::fromUtf8("数据已更新"));
    });
}

QWidget *DashboardTab::buildDrawer() {
    auto *body = new QWidget;
    auto *grid = new QGridLayout(body);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setSpacing(8);
    const auto open = [this](const QString &which, const SheetTitle &title) {
        return [this, which, title](QWidget *from) { openNetworkSheet(from, which, title); };
    };
    grid->addWidget(makeSystemProxyCard(m_deps.store,
                                        open(QStringLiteral("systemProxy"),
                                             [] { return appLocalizations().systemProxy(); }),
                                        body),
                    0, 0);
    grid->addWidget(new IntranetIpCard(m_deps.store, body), 0, 1);
    grid->addWidget(
        makeTunCard(m_deps.store,
                    open(QStringLiteral("tun"), [] { return appLocalizations().tun(); }), body),
        1, 0);
    grid->addWidget(
        new CampusCard(
            CampusCard::Deps{
                m_deps.store, m_deps.controller, m_deps.config, m_deps.preferences, *m_clock, {}},
            body),
        1, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);
    return body;
}

void DashboardTab::showFeaturesDrawer() {
    QWidget *body = buildDrawer();
    m_drawer = body;
    const int width = std::min(400, window() ? window()->width() : 400);
    spawnLogged(ignoringResult(showModalSideSheet<bool>(
                    this, body, width, true, [] { return appLocalizations().feature(); })),
                QStringLiteral("a dashboard sheet"));
}

void DashboardTab::openNetworkSheet(QWidget *from, const QString &which, const SheetTitle &title) {
    QWidget *rows = m_deps.buildNetworkRows
                        ? m_deps.buildNetworkRows(which, nullptr)
                        : placeholderView(QStringLiteral("/settings/network/") + which, nullptr);
    spawnLogged(ignoringResult(showSheet<bool>(from, rows, title)),
                QStringLiteral("a dashboard sheet"));
}

} // namespace tw
