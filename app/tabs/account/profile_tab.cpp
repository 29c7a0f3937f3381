/*
 * Builds the account tab's cards and ties them to the controller, which does the loading and the
 * requests. The controller reports through its changed signal; render then reads its state and
 * shows a spinner, an error, the cards or an empty page. Taps start controller coroutines that are
 * not awaited here, so the callbacks that open a page or dialog afterwards hold a QPointer and do
 * nothing once the tab is gone. The support entries are rebuilt on a render with account data and
 * on a configuration change, while the one gift-card box is carried over.
 */
#include "tabs/account/profile_tab.h"

#include "pages/chat/open_customer_service.h"
#include "pages/shop/plan_detail_page.h"
#include "pages/support/invite_code_page.h"
#include "pages/support/support_rules.h"
#include "pages/support/support_widgets.h"
#include "tabs/account/commission_dialogs.h"
#include "tabs/account/gift_card_box.h"
#include "tabs/account/profile_controller.h"
#include "tabs/account/user_card.h"
#include "tabs/orders/orders_tab.h"
#include "tabs/tools/tools_tab.h"

#include "common/bidi_text.h"
#include "common/color_scheme.h"
#include "controller/app_controller.h"
#include "l10n/app_localizations.h"
#include "log/common_print.h"
#include "log/spawn_logged.h"
#include "models/panel_remote_config.h"
#include "models/panel_shop.h"
#include "models/route_names.h"
#include "panel/config_service.h"
#include "ui_support/text_style.h"
#include "widgets/buttons.h"
#include "widgets/context.h"
#include "widgets/dialogs.h"
#include "widgets/icons.h"
#include "widgets/load_state_view.h"
#include "widgets/loading_page.h"
#include "widgets/outlined_box.h"
#include "widgets/sheets.h"
#include "widgets/start_label.h"
#include "widgets/theme.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

namespace tw {

namespace {

// The row comes back without a parent, so the caller must add it to the card's layout; the icon
// and label already belong to the card.
QHBoxLayout *makeHeader(QWidget *card, const QString &icon, SchemeRole colour,
                        const QString &title) {
    auto *row = new QHBoxLayout;
    auto *iconView = new IconView(icon, 20, card);
    iconView->setColor(colour);
    auto *label = new StartLabel(title, card);
    QFont bold = textTheme(card).titleMedium.font;
    bold.setBold(true);
    label->setFont(bold);
    row->addWidget(iconView);
    row->addWidget(label, 1);
    return row;
}

FilledButton *makeLogoutButton(QWidget *parent) {
    auto *logout = new DestructiveButton(appLocalizations().logout(), parent);
    logout->setAccessibleName(appLocalizations().logout());
    logout->setMinimumHeight(40);
    followButtonIcon(logout, QStringLiteral("logout"), &ColorScheme::onError);
    return logout;
}

// The loading dialog over `tab` while a fetch runs; what closes it.
ProfileController::ShowLoading loadingOver(QPointer<ProfileTab> tab) {
    // A std::function must be copyable, so the scope sits in a shared pointer. Calling the
    // answered function drops its hold, and the scope ends with the last one; a second call on the
    // same function does nothing. The tab is looked up when the text is shown, not when this
    // helper is called.
    return [tab](const QString &text) -> std::function<void()> {
        auto scope = std::make_shared<LoadingDialogScope>(tab.data(), text);
        return [scope]() mutable { scope.reset(); };
    };
}

} // namespace

// The controller is a child of the tab and is destroyed with it. The widgets are built once and
// the signals connected after them, so the closing render finds everything it touches.
ProfileTab::ProfileTab(const Parts &parts, QWidget *parent)
    : QWidget(parent)
    , m_orders(parts.orders)
    , m_customerService(parts.customerService)
    , m_inviteCodes(parts.inviteCodes)
    , m_planDetail(parts.planDetail)
    , m_tools(parts.tools)
    , m_appController(parts.controller)
    , m_config(parts.config)
    , m_routes(parts.routes)
    , m_openUrl(parts.openUrl)
    , m_nowSeconds(parts.nowSeconds)
    , m_controller(new ProfileController(parts.profile, this)) {
    const AppLocalizations &l = appLocalizations();
    setAccessibleName(l.my());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_frame = new LoadingPage(l.my(), LoadingPage::Frame::none, this);
    layout->addWidget(m_frame);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(5);

    m_userCard = new UserCard(content);
    column->addWidget(m_userCard);

    auto *support = new OutlinedBox(content);
    auto *supportColumn = new QVBoxLayout(support);
    supportColumn->setContentsMargins(16, 16, 16, 16);
    supportColumn->addLayout(makeHeader(support, QStringLiteral("support_agent"),
                                        &ColorScheme::primary, l.helpAndSupport()));
    supportColumn->addSpacing(12);
    // Holds just what rebuildSupportEntries puts in; the header stays outside it and survives the
    // clearing.
    m_entryArea = new QWidget(support);
    m_entries = new QVBoxLayout(m_entryArea);
    m_entries->setContentsMargins(0, 0, 0, 0);
    m_entries->setSpacing(5);
    supportColumn->addWidget(m_entryArea);
    // In no layout yet: the first rebuildSupportEntries gives it its place among the entries.
    m_giftCard = new GiftCardBox(parts.giftCard, support);
    column->addWidget(support);

    auto *account = new OutlinedBox(content);
    auto *accountColumn = new QVBoxLayout(account);
    accountColumn->setContentsMargins(16, 16, 16, 16);
    accountColumn->addLayout(
        makeHeader(account, QStringLiteral("logout"), &ColorScheme::error, l.accountManagement()));
    accountColumn->addSpacing(12);
    m_logout = makeLogoutButton(account);
    accountColumn->addWidget(m_logout);
    column->addWidget(account);
    column->addStretch();
    // The scroll area takes ownership of the content, whose layout has to be set before this call
    // for it to show.
    scroll->setWidget(content);
    m_frame->setContent(scroll);

    // A load the panel refuses (a forgotten session fails every one) still
    // leaves the way out.
    m_errorLogout = makeLogoutButton(m_frame);
    m_errorLogout->setMinimumWidth(160);
    m_frame->setErrorActions({m_errorLogout});

    // The task carries no result; render reads the outcome from the controller's state.
    m_frame->setLoader([controller = m_controller] { return controller->fetchData(); });
    connect(m_controller, &ProfileController::changed, this, &ProfileTab::render);
    connect(m_controller, &ProfileController::message, this,
            [this](const QString &text, support::Tone tone) {
                // A refusal or failure while a commission dialog is up shows with
                // the dialog: under it the tab is not drawn.
                const bool dialogUp = m_requestDialog && m_requestDialog->isVisible();
                // A closed dialog can exist until it is deleted, so the pointer alone does not
                // prove it is up; a hidden one gives way to the tab.
                const QWidget *from = dialogUp ? m_requestDialog.data() : this;
                showSupportMessage(from, text, tone);
            });
    connect(m_userCard, &UserCard::toggleRequested, m_controller,
            &ProfileController::toggleExpanded);
    connect(m_userCard, &UserCard::avatarPressed, this,
            [this] { openRoute(routes::kChangePassword); });
    connect(m_userCard, &UserCard::expiryPressed, this, &ProfileTab::tapExpiry);
    connect(m_userCard, &UserCard::withdrawRequested, this, &ProfileTab::showWithdraw);
    connect(m_userCard, &UserCard::transferRequested, this,
            [this] { m_requestDialog = openTransferDialog(this, m_controller); });
    connect(m_giftCard, &GiftCardBox::redeemed, this, &ProfileTab::reload);
    connect(m_logout, &QAbstractButton::clicked, this, &ProfileTab::signOut);
    connect(m_errorLogout, &QAbstractButton::clicked, this, &ProfileTab::signOut);
    connect(m_config, &ConfigService::configChanged, this, &ProfileTab::rebuildSupportEntries);
    // The controller's state starts as loading, so this shows the spinner before a fetch has
    // reported.
    render();
}

LoadStateView *ProfileTab::body() const {
    return m_frame->body();
}

void ProfileTab::reload() {
    spawnLogged(m_controller->fetchData(), QStringLiteral("account tab"));
}

// The order of the tests is the rule: loading hides an earlier error, and an error hides account
// data left from an earlier load. The cards need both records; a user without a subscription and
// without an error gives the empty page.
void ProfileTab::render() {
    const ProfileController::State &s = m_controller->state();
    LoadStateView *body = m_frame->body();
    if (s.loading) {
        body->showLoading();
    } else if (s.error) {
        body->showError(*s.error, LoadStateView::ExceptionText::strip);
    } else if (s.user && s.subscribe) {
        m_userCard->display(*s.user, *s.subscribe, s.expanded, m_nowSeconds ? m_nowSeconds() : 0);
        rebuildSupportEntries();
        body->showContent();
    } else {
        body->showEmpty(appLocalizations().noMessage());
    }
}

PushButton *ProfileTab::makeEntry(const QString &icon, const QString &label,
                                  std::function<void()> action) {
    auto *entry = new PushButton(QString(), m_entryArea);
    // The name is used by the style sheet below and by the search in supportEntries, so the three
    // must change together.
    entry->setObjectName(QStringLiteral("supportEntry"));
    entry->setAccessibleName(label);
    entry->setCursor(Qt::PointingHandCursor);
    entry->setMinimumHeight(44);
    // The colours are written into the sheet as text, so it has to be composed again for another
    // theme. HexArgb keeps the outline's 0.1 alpha, which a plain name() would drop, drawing a
    // solid line.
    followTheme(entry, [entry] {
        const ColorScheme &scheme = colorScheme(entry);
        QColor outline = scheme.outline;
        outline.setAlphaF(0.1);
        entry->setStyleSheet(
            QStringLiteral("#supportEntry { border: 1px solid %1; border-radius: 10px; "
                           "background: transparent; }"
                           "#supportEntry:focus { border: 2px solid %2; }")
                .arg(outline.name(QColor::HexArgb), scheme.primary.name()));
    });
    auto *row = new QHBoxLayout(entry);
    row->setContentsMargins(12, 0, 8, 0);
    auto *iconView = new IconView(icon, 20, entry);
    iconView->setColor(&ColorScheme::primary);
    auto *text = new StartLabel(label, entry);
    // Two entries share a row: a label longer than its half wraps rather than
    // being cut ("Official website" in Persian at 400 px).
    text->setWordWrap(true);
    auto *arrow = new IconView(QStringLiteral("chevron_right"), 16, entry);
    row->addWidget(iconView);
    row->addWidget(text, 1);
    row->addWidget(arrow);
    // The icon, label and arrow lie on top of the button and would otherwise take its clicks. This
    // must follow their creation, since findChildren sees just the children that exist.
    for (QWidget *w : entry->findChildren<QWidget *>())
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(entry, &QAbstractButton::clicked, this, std::move(action));
    return entry;
}

// Replaced entries stay children until their deferred deletion, and the hidden test leaves them
// out. isHidden is used rather than isVisible because the latter is also false for an entry whose
// tab is not on screen.
QList<PushButton *> ProfileTab::supportEntries() const {
    QList<PushButton *> entries;
    for (PushButton *entry :
         m_entryArea->findChildren<PushButton *>(QStringLiteral("supportEntry")))
        if (!entry->isHidden())
            entries << entry;
    return entries;
}

void ProfileTab::rebuildSupportEntries() {
    const AppLocalizations &l = appLocalizations();
    const std::optional<RemoteConfig> none;
    // Without a configuration service the rules are asked with no configuration, and still decide
    // what shows.
    const support::SupportEntries shown =
        support::supportEntries(m_config ? m_config->cachedConfig() : none);
    // Taken out first, or the loop below would hide and delete it along with the entries; the same
    // box, with its connections, goes back in later.
    m_giftCard->setParent(nullptr);
    // takeAt hands over the layout item but not its widget, so the two are disposed of separately.
    // Rows are layouts inside the column and hold widgets alone, so one level of descent is
    // enough. deleteLater keeps an entry alive if its own click handler is still running.
    while (QLayoutItem *item = m_entries->takeAt(0)) {
        // Hidden at once: the old entries must not show until they are deleted.
        if (item->widget()) {
            item->widget()->hide();
            item->widget()->deleteLater();
        } else if (QLayout *inner = item->layout()) {
            while (QLayoutItem *child = inner->takeAt(0)) {
                if (child->widget()) {
                    child->widget()->hide();
                    child->widget()->deleteLater();
                }
                delete child;
            }
        }
        delete item;
    }
    QPointer<ProfileTab> self(this);
    auto *first = new QHBoxLayout;
    first->setSpacing(10);
    first->addWidget(makeEntry(QStringLiteral("receipt_long"), l.orders(),
                               [this] { OrdersTab::openSheet(this, m_orders); }));
    if (shown.trafficDetail)
        first->addWidget(makeEntry(QStringLiteral("data_usage"), l.trafficDetail(),
                                   [this] { openRoute(routes::kTrafficDetail); }));
    m_entries->addLayout(first);
    if (shown.tickets)
        m_entries->addWidget(makeEntry(QStringLiteral("support"), l.myTickets(),
                                       [this] { openRoute(routes::kTickets); }));
    if (shown.customerService)
        m_entries->addWidget(
            makeEntry(QStringLiteral("headset_mic"), l.onlineCustomerService(), [this] {
                // Read at the click, not when the entry is built: a configuration change can build
                // entries before the account has loaded, and a later load can replace the records.
                const ProfileController::State &s = m_controller->state();
                if (s.user && s.subscribe)
                    openCustomerService(this, m_customerService, *s.user, *s.subscribe);
            }));
    // With one of the two links missing the other fills the row; with neither the row is empty,
    // which the clearing loop handles too.
    auto *links = new QHBoxLayout;
    links->setSpacing(12);
    if (shown.website)
        links->addWidget(makeEntry(QStringLiteral("language"), l.officialWebsite(),
                                   [this] { launchUrl(QStringLiteral("website")); }));
    if (shown.group)
        links->addWidget(makeEntry(QStringLiteral("forum"), l.joinGroup(),
                                   [this] { launchUrl(QStringLiteral("group")); }));
    m_entries->addLayout(links);
    m_entries->addWidget(makeEntry(QStringLiteral("people"), l.inviteCodeManagement(),
                                   [this] { InviteCodePage::open(this, m_inviteCodes); }));
    // Changing the parent hides a widget, so setVisible has to come after it. A box that is not
    // offered stays here hidden and is not destroyed.
    m_giftCard->setParent(m_entryArea);
    m_giftCard->setVisible(shown.giftCard);
    m_entries->addWidget(m_giftCard);
    const QString toolsLabel = l.toolsAndSettings();
    m_entries->addWidget(makeEntry(QStringLiteral("settings"), toolsLabel, [this] {
        QWidget *tools = new ToolsTab(m_tools);
        showExtendPage(
            this, tools, [] { return appLocalizations().toolsAndSettings(); }, 360);
    }));
    // The entries are built afresh: Tab walks them in their order.
    QWidget *previous = nullptr;
    // supportEntries already skips the hidden old entries, and children are found in the order
    // they were made, which is the order on screen. With orders, tickets and tools that links
    // orders to tickets, then tickets to tools.
    for (PushButton *entry : supportEntries()) {
        if (previous)
            setTabOrder(previous, entry);
        previous = entry;
    }
}

void ProfileTab::openRoute(const QString &route) {
    spawnLogged(ignoringResult(m_routes.open(this, route, QVariant())),
                QStringLiteral("opening ") + route);
}

// The address is looked up at the click, so it follows the configuration cached then. The lookup
// answers either an address or a refusal; a refusal is logged and shown, and nothing is opened.
void ProfileTab::launchUrl(const QString &kind) {
    const std::optional<RemoteConfig> none;
    const auto address = support::linkAddress(m_config ? m_config->cachedConfig() : none, kind);
    if (const auto *refusal = std::get_if<support::Refusal>(&address)) {
        commonPrint().log(QStringLiteral("account tab link: ") + refusal->message);
        showSupportMessage(this, refusal->message, support::Tone::failure);
        return;
    }
    // std::get throws on the wrong alternative; the refusal has already returned above.
    const QString target = std::get<QString>(address);
    if (!m_openUrl(QUrl(target), QStringLiteral("account tab"))) {
        // The log gets the kind of link, while the address itself appears only in the message to
        // the user.
        commonPrint().log(QStringLiteral("account tab link not opened: ") + kind);
        showSupportMessage(this,
                           appLocalizations().unableToOpenLink() + QStringLiteral("：") +
                               isolatedLeftToRight(target),
                           support::Tone::failure);
    }
}

void ProfileTab::tapExpiry() {
    const ProfileController::State &s = m_controller->state();
    const support::Expiry expiry = m_userCard->expiryState();
    // Without a plan there is no detail to fetch: the tap leads to the plans page, or does nothing
    // when the home frame has none.
    if (expiry.kind == support::Expiry::Kind::noPlan) {
        if (const std::optional<int> index = m_controller->plansPageIndex())
            m_appController->toPage(*index);
        return;
    }
    // The guard is asked last, so a tap that fails the earlier tests does not use up its 2
    // seconds. After a tap accepted at 0 s, one at 1.5 s is refused. The tappable test repeats the
    // card's own because this method is public.
    if (!expiry.tappable() || !s.subscribe || !m_controller->acceptPlanDetail())
        return;
    QPointer<ProfileTab> self(this);
    const auto open = [self](const Plan &plan) {
        if (self)
            PlanDetailPage::open(self.data(), plan, self->m_planDetail);
    };
    spawnLogged(m_controller->openPlanDetail(loadingOver(self), open),
                QStringLiteral("plan detail"));
}

void ProfileTab::showWithdraw() {
    QPointer<ProfileTab> self(this);
    // Runs after the methods have arrived, by when the tab may be gone. Keeping the dialog lets
    // the message handler show a refusal over it.
    const auto open = [self](const QStringList &methods) {
        if (self)
            self->m_requestDialog = openWithdrawDialog(self, self->m_controller, methods);
    };
    spawnLogged(m_controller->openWithdraw(loadingOver(self), open),
                QStringLiteral("withdraw settings"));
}

void ProfileTab::signOut() {
    // Handed over as a function, so the controller decides when to ask and needs no dialog code.
    // Both logout buttons come through here, so the one in the error state asks too.
    const auto ask = [this] {
        const AppLocalizations &l = appLocalizations();
        return showMessage(this, l.logoutConfirm(), l.logout(), l.confirmLogout(),
                           ConfirmLook::destructive);
    };
    spawnLogged(m_controller->confirmSignOut(ask, this), QStringLiteral("sign-out"));
}

} // namespace tw
