#pragma once

// The account tab ("My"): the user card, the help-and-support card (entries
// gated by the cached remote configuration, decided again when it changes,
// the gift-card box among them) and the account-management card with
// sign-out. Loading shows a spinner, a failure the error with Retry and
// Logout (a session the panel has forgotten fails every load: sign-out is
// the way out); F5 reloads (widgets/loading_page.h, without a frame of its
// own: the home frame's).

#include "pages/chat/customer_service_page.h"
#include "pages/screen_context.h"
#include "pages/shop/plan_detail_page.h"
#include "pages/support/invite_code_page.h"
#include "tabs/account/gift_card_box.h"
#include "tabs/account/profile_controller.h"
#include "tabs/orders/orders_tab.h"
#include "tabs/tools/tools_tab.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace tw {

class FilledButton;
class LoadStateView;
class LoadingPage;
class PushButton;
class UserCard;

class ProfileTab : public QWidget {
    Q_OBJECT
public:
    // The account's and the gift-card box's parts, the parts of the screens
    // the entries open, the controller (the plans page), the remote
    // configuration (which entries show and where the links go), the routes,
    // the browser and the wall clock (the expiry).
    struct Parts {
        ProfileController::Parts profile;
        GiftCardBox::Parts giftCard;
        OrdersTab::Parts orders;
        CustomerServicePage::Parts customerService;
        InviteCodePage::Parts inviteCodes;
        PlanDetailPage::Parts planDetail;
        ToolsTab::Parts tools;
        AppController *controller = nullptr;
        ConfigService *config = nullptr;
        ScreenRoutes routes;
        std::function<bool(const QUrl &url, const QString &what)> openUrl;
        std::function<qint64()> nowSeconds;

        Parts(const ScreenContext &context)
            : profile(context)
            , giftCard(context)
            , orders(context)
            , customerService(context)
            , inviteCodes(context)
            , planDetail(context)
            , tools(context)
            , controller(context.controller)
            , config(context.config)
            , routes(context.routes)
            , openUrl(context.shell.openUrl)
            , nowSeconds(context.shell.nowSeconds) {}
    };

    explicit ProfileTab(const Parts &parts, QWidget *parent = nullptr);

    ProfileController *controller() const { return m_controller; }
    LoadingPage *frame() const { return m_frame; }
    LoadStateView *body() const;
    UserCard *userCard() const { return m_userCard; }
    GiftCardBox *giftCardBox() const { return m_giftCard; }
    FilledButton *logoutButton() const { return m_logout; }
    // Logout under Retry in the error state.
    FilledButton *errorLogoutButton() const { return m_errorLogout; }
    // The support card's entries now, by accessible name.
    QList<PushButton *> supportEntries() const;

    // Loads the account again, also while a load runs (after a redemption).
    void reload();
    void launchUrl(const QString &kind);
    void tapExpiry();
    void showWithdraw();
    void signOut();

private:
    void render();
    void rebuildSupportEntries();
    void openRoute(const QString &route);
    PushButton *makeEntry(const QString &icon, const QString &label, std::function<void()> action);

    OrdersTab::Parts m_orders;
    CustomerServicePage::Parts m_customerService;
    InviteCodePage::Parts m_inviteCodes;
    PlanDetailPage::Parts m_planDetail;
    ToolsTab::Parts m_tools;
    AppController *m_appController;
    ConfigService *m_config;
    ScreenRoutes m_routes;
    std::function<bool(const QUrl &url, const QString &what)> m_openUrl;
    std::function<qint64()> m_nowSeconds;
    ProfileController *m_controller;
    LoadingPage *m_frame;
    UserCard *m_userCard;
    QWidget *m_entryArea;
    QVBoxLayout *m_entries;
    GiftCardBox *m_giftCard;
    FilledButton *m_logout;
    FilledButton *m_errorLogout;
    // The withdraw or transfer dialog last opened, while it exists.
    QPointer<QWidget> m_requestDialog;
};

} // namespace tw
