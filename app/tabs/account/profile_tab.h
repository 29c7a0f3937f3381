#pragma once

// The account tab ("My"): the user card, the help-and-support card (entries
// gated by the cached remote configuration, decided again when it changes,
// the gift-card box among them) and the account-management card with
// sign-out. Loading shows a spinner, a failure the error with Retry and
// Logout (a session the panel has forgotten fails every load: sign-out is
// the way out); F5 reloads (widgets/loading_page.h, without a frame of its
// own: the home frame's).

#include "pages/screen_context.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace tw {

class FilledButton;
class GiftCardBox;
class LoadStateView;
class LoadingPage;
class ProfileController;
class PushButton;
class UserCard;

class ProfileTab : public QWidget {
    Q_OBJECT
public:
    explicit ProfileTab(const ScreenContext &context, QWidget *parent = nullptr);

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

    ScreenContext m_context;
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
