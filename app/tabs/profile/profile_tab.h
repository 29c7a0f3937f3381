#pragma once

// The account tab ("My"): the user card, the help-and-support card (entries
// gated by the cached remote configuration, decided again when it changes,
// the gift-card box among them) and the account-management card with
// sign-out. Loading shows a spinner, a failure the error with Retry; F5
// reloads. Entries that lead to other areas' screens go through the hooks
// below, which show placeholders until those screens exist.

#include "pages/support/support_services.h"

#include "models/panel_records.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>

class QVBoxLayout;

namespace tw {

class FilledButton;
class GiftCardBox;
class LoadStateView;
class ProfileController;
class PushButton;
struct PlanDetail;
class UserCard;

struct ProfileTabHooks {
    // The home shell's page of the plans item, when there is one (none: no such item).
    std::function<std::optional<int>()> plansPageIndex;
    std::function<void(int index)> toPage;
    // Opens the plan detail for a fetched plan.
    std::function<void(const QWidget *from, const PlanDetail &plan)> openPlanDetail;
    // The order list and the tools page, shown as extend pages.
    std::function<QWidget *()> makeOrders;
    std::function<QWidget *()> makeTools;
    // The customer-service chat for the loaded account.
    std::function<void(const QWidget *from, const UserInfo &user, const SubscribeInfo &subscribe)>
        openCustomerService;
    // Opens a route ("/tickets", "/traffic_detail", "/change_password").
    std::function<void(const QWidget *from, const QString &route)> push;
    // Opens a web address; false when it was refused.
    std::function<bool(const QUrl &url)> openUrl;
    // Unix seconds now (the expiry test).
    std::function<std::int64_t()> nowSeconds;
};

class ProfileTab : public QWidget {
    Q_OBJECT
public:
    ProfileTab(SupportServices services, ProfileTabHooks hooks, QWidget *parent = nullptr);

    ProfileController *controller() const { return m_controller; }
    LoadStateView *body() const { return m_body; }
    UserCard *userCard() const { return m_userCard; }
    GiftCardBox *giftCardBox() const { return m_giftCard; }
    FilledButton *logoutButton() const { return m_logout; }
    // The support card's entries now, by accessible name.
    QList<PushButton *> supportEntries() const;

    void reload();
    void launchUrl(const QString &kind);
    void tapExpiry();
    void showWithdraw();
    void signOut();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();
    void rebuildSupportEntries();
    PushButton *makeEntry(const QString &icon, const QString &label, std::function<void()> action);

    SupportServices m_services;
    ProfileTabHooks m_hooks;
    ProfileController *m_controller;
    LoadStateView *m_body;
    UserCard *m_userCard;
    QWidget *m_entryArea;
    QVBoxLayout *m_entries;
    GiftCardBox *m_giftCard;
    FilledButton *m_logout;
    bool m_started = false;
    // The withdraw or transfer dialog last opened, while it exists.
    QPointer<QWidget> m_requestDialog;
};

} // namespace tw
