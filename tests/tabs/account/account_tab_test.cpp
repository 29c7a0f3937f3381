// The account tab offscreen, against the stand-in's demo account: what it
// shows, the gating of its support entries, its dialogs, the gift-card box,
// keys and accessible names.
#include "controller_fixture.h"
#include "process_wide_environment.h"
#include "screen_look.h"
#include "support_pages_fixture.h"

#include "tabs/account/gift_card_box.h"
#include "tabs/account/profile_controller.h"
#include "tabs/account/profile_tab.h"
#include "tabs/account/user_card.h"

#include "common/bidi_text.h"
#include "l10n/app_localizations.h"
#include "l10n/message_lookup.h"
#include "l10n/toolkit_locale.h"
#include "system/request.h"
#include "widgets/button_busy.h"
#include "widgets/buttons.h"
#include "widgets/context.h"
#include "widgets/icons.h"
#include "widgets/load_state_view.h"
#include "widgets/scaffold.h"
#include "widgets/theme.h"
#include "widgets/transient_message.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

namespace tw::test {
namespace {

const auto *const kAccountTabTestEnvironment = ::testing::AddGlobalTestEnvironment(
    new ProcessWideEnvironment<l10n::MessageLookup, ToolkitTranslations, Theme, Request>);

using namespace std::chrono_literals;

class ProfileTabTest : public SupportPagesTest {
protected:
    // The fixture's context with the browser recorded in `calls` and a
    // fixed wall clock.
    ScreenContext tabContext() {
        ScreenContext c = screens();
        c.shell.openUrl = [this](const QUrl &url, const QString &) {
            calls << QStringLiteral("open:") + url.toString();
            return openerWorks;
        };
        c.shell.nowSeconds = [] { return qint64(1765000000); };
        return c;
    }
    ProfileTab *openTab() { return openTab(tabContext()); }
    ProfileTab *openTab(const ScreenContext &context) {
        auto *tab = host(new ProfileTab(context));
        EXPECT_TRUE(settle([tab] { return !tab->controller()->state().loading; }));
        pump();
        return tab;
    }
    // Expands the card and opens the transfer dialog; its amount field.
    QLineEdit *openTransferDialog(ProfileTab *tab) {
        tab->userCard()->row()->click();
        pump();
        tab->userCard()->transferButton()->click();
        pump();
        for (QLineEdit *field : navigator->findChildren<QLineEdit *>())
            if (field->accessibleName() == appLocalizations().amountToTransfer())
                return field;
        return nullptr;
    }
    static QStringList entryNames(ProfileTab *tab) {
        QStringList names;
        for (PushButton *entry : tab->supportEntries())
            names << entry->accessibleName();
        return names;
    }
    bool openerWorks = true;
};

TEST_F(ProfileTabTest, EntriesFollowTheConfigurationAndChangeWhenItArrives) {
    const AppLocalizations &l = appLocalizations();
    ProfileTab *tab = openTab();
    EXPECT_EQ(tab->body()->state(), LoadStateView::State::content);
    const QString tools = l.toolsAndSettings();
    EXPECT_EQ(entryNames(tab), (QStringList{l.orders(), l.trafficDetail(), l.myTickets(),
                                            l.inviteCodeManagement(), tools}));
    EXPECT_TRUE(tab->giftCardBox()->isHidden());

    useConfig(2); // the cached configuration changes: decided again
    pump();
    EXPECT_EQ(entryNames(tab),
              (QStringList{l.orders(), l.trafficDetail(), l.myTickets(), l.onlineCustomerService(),
                           l.officialWebsite(), l.joinGroup(), l.inviteCodeManagement(), tools}));
    EXPECT_FALSE(tab->giftCardBox()->isHidden());
    EXPECT_EQ(tab->giftCardBox()->objectName(), QStringLiteral("gift_card_manager"));
}

// Logout's icon and label are one centred group in either direction (a style
// sheet's label drawing once put the text at the far edge right to left).
TEST_F(ProfileTabTest, LogoutKeepsItsIconBesideItsLabelInBothDirections) {
    const auto restore = qScopeGuard([] { QApplication::setLayoutDirection(Qt::LeftToRight); });
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        // As a language written right to left sets it: for the whole app.
        QApplication::setLayoutDirection(direction);
        ProfileTab *tab = openTab();
        navigator->resize(400, 760);
        pump();
        QPushButton *logout = nullptr;
        for (QPushButton *button : tab->findChildren<QPushButton *>())
            if (button->accessibleName() == appLocalizations().logout() && button->isVisible())
                logout = button;
        ASSERT_NE(logout, nullptr);
        const QImage image = logout->grab().toImage();
        const QColor fill = image.pixelColor(image.width() / 2, 3);
        EXPECT_EQ(fill.rgb(), colorScheme(logout).error.rgb());
        int first = image.width();
        int last = -1;
        for (int x = image.height() / 2; x < image.width() - image.height() / 2; ++x)
            for (int y = 6; y < image.height() - 6; ++y)
                if (qAbs(image.pixelColor(x, y).red() - fill.red()) > 40) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        ASSERT_LT(first, last) << int(direction);
        const int groupCentre = (first + last) / 2;
        EXPECT_NEAR(groupCentre, image.width() / 2, 12) << int(direction);
        EXPECT_LT(last - first, image.width() / 2) << int(direction);
    }
}

TEST_F(ProfileTabTest, TheCardShowsTheAccountAndOpensItsSection) {
    ProfileTab *tab = openTab();
    UserCard *card = tab->userCard();
    EXPECT_EQ(card->row()->accessibleName(), standin().demoEmail());
    EXPECT_FALSE(card->collapsedBar()->isHidden());
    EXPECT_TRUE(card->expandedSection()->isHidden());
    card->row()->setFocus();
    QTest::keyClick(card->row(), Qt::Key_Space);
    pump();
    EXPECT_FALSE(card->expandedSection()->isHidden());
    EXPECT_TRUE(card->collapsedBar()->isHidden());
    EXPECT_TRUE(card->transferButton()->isEnabled()); // the demo commission is ¥30.00
    // Transfer is the outlined second choice beside the filled Withdraw.
    {
        const ColorScheme &scheme = colorScheme(card);
        const auto fillAt = [](QPushButton *button) {
            return button->grab().toImage().pixelColor(button->height() / 2, button->height() / 2);
        };
        EXPECT_EQ(fillAt(card->withdrawButton()).rgb(), scheme.primary.rgb());
        EXPECT_NE(fillAt(card->transferButton()).rgb(), scheme.primary.rgb());
        // Its border is the primary, beside the primary fill of Withdraw,
        // not the grey outline.
        const QImage transfer = card->transferButton()->grab().toImage();
        const QColor edge = transfer.pixelColor(transfer.width() / 2, 0);
        EXPECT_EQ(edge.alpha(), 255);
        EXPECT_EQ(edge.rgb(), scheme.primary.rgb());
        // Its label is in the primary colour, as every outlined button's.
        // (The end half holds only text: the icon leads the centred group.)
        const QImage label =
            transfer.copy(transfer.width() / 2, 0, transfer.width() / 2, transfer.height());
        EXPECT_GT(pixelsNear(label, scheme.primary, 40), 20);
    }
    card->avatar()->click();
    EXPECT_EQ(calls.last(), QStringLiteral("open:/change_password"));

    // Commission 0 turns both commission buttons off.
    runTask(tab->controller()->submitTransfer(QStringLiteral("30")));
    ASSERT_TRUE(settle([tab] { return !tab->controller()->state().loading; }));
    pump();
    EXPECT_FALSE(card->transferButton()->isEnabled());
    EXPECT_FALSE(card->withdrawButton()->isEnabled());
}

TEST_F(ProfileTabTest, AFailedLoadShowsItsTextWithRetry) {
    standin().scriptJson(QStringLiteral("/api/v1/user/info"), 500, Json{{"message", "维护中"}});
    ProfileTab *tab = openTab();
    EXPECT_EQ(tab->body()->state(), LoadStateView::State::error);
    EXPECT_EQ(tab->body()->errorText(),
              appLocalizations().getMessageFailed() + QStringLiteral(": 维护中"));
    tab->body()->retryButton()->click();
    ASSERT_TRUE(settle([tab] { return tab->body()->state() == LoadStateView::State::content; }));
    // F5 loads the account again.
    const auto reads = requests("/user/info").size();
    QTest::keyClick(tab, Qt::Key_F5);
    ASSERT_TRUE(settle([reads] { return requests("/user/info").size() == reads + 1; }));
    ASSERT_TRUE(settle([tab] { return tab->body()->state() == LoadStateView::State::content; }));
}

TEST_F(ProfileTabTest, ASessionThePanelForgotStillOffersLogoutWithItsQuestion) {
    const AppLocalizations &l = appLocalizations();
    remember(true, true, standin().demoEmail(), QStringLiteral("secret"));
    standin().reset(); // the panel forgets every session: the stored token is refused
    ProfileTab *tab = openTab();
    LoadStateView *body = tab->body();
    ASSERT_EQ(body->state(), LoadStateView::State::error);
    EXPECT_EQ(body->errorText(), l.getMessageFailed() + QStringLiteral(": 未登录或登陆已过期"));
    EXPECT_TRUE(body->retryButton()->isVisible());
    FilledButton *logout = tab->errorLogoutButton();
    ASSERT_TRUE(logout->isVisible()) << "the way out stays beside the panel's message";
    EXPECT_EQ(logout->accessibleName(), l.logout());
    // The panel client does nothing of its own about the refusal.
    EXPECT_TRUE(api->token().has_value());

    // Logout asks first; Esc keeps the customer where they are.
    const auto askedQuestion = [this, &l] {
        for (QLabel *label : navigator->findChildren<QLabel *>())
            if (label->isVisible() && label->text() == l.logoutConfirm())
                return true;
        return false;
    };
    logout->setFocus();
    QTest::keyClick(logout, Qt::Key_Space);
    ASSERT_TRUE(settle(askedQuestion));
    QTest::keyClick(navigator.get(), Qt::Key_Escape);
    ASSERT_TRUE(settle([this] { return navigator->routes().size() == 1; }));
    pump();
    EXPECT_TRUE(api->token().has_value());
    EXPECT_TRUE(calls.isEmpty()) << calls.join(", ").toStdString();

    // Confirmed: the normal sign-out.
    logout->click();
    ASSERT_TRUE(settle(askedQuestion));
    QPushButton *confirm = nullptr;
    for (QPushButton *button : navigator->findChildren<QPushButton *>())
        if (button->isVisible() && button->text() == l.confirmLogout())
            confirm = button;
    ASSERT_NE(confirm, nullptr);
    // "Yes" ends the session: a filled button in the error colour.
    EXPECT_FALSE(confirm->isFlat());
    EXPECT_EQ(colorScheme(confirm).primary, colorScheme(navigator.get()).error);
    confirm->click();
    ASSERT_TRUE(settle([this] { return calls.contains(QStringLiteral("reset:/")); }));
    EXPECT_FALSE(api->token().has_value());
    EXPECT_EQ(storedBool(QStringLiteral("autoLogin")), false);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("tray"), QStringLiteral("reset:/")}));

    // Once the account loads, Logout is in its card only.
    runTask(api->login(standin().demoEmail(), standin().demoPassword()));
    tab->reload();
    ASSERT_TRUE(settle([body] { return body->state() == LoadStateView::State::content; }));
    pump();
    EXPECT_FALSE(logout->isVisible());
}

TEST_F(ProfileTabTest, LinksGoThroughTheOpenerAndRefusalsAreShown) {
    useConfig(1);
    ProfileTab *tab = openTab();
    tab->launchUrl(QStringLiteral("website"));
    EXPECT_EQ(calls.last(), QStringLiteral("open:") + standin().base() + QStringLiteral("/"));
    openerWorks = false;
    tab->launchUrl(QStringLiteral("group"));
    EXPECT_EQ(shownMessage(), appLocalizations().unableToOpenLink() + QStringLiteral("：") +
                                  isolatedLeftToRight(standin().base() + QStringLiteral("/group")));
    tab->launchUrl(QStringLiteral("mail"));
    EXPECT_EQ(shownMessage(), QStringLiteral("未知的链接类型"));
}

TEST_F(ProfileTabTest, TheTransferDialogSendsOnceForEnterAndAClick) {
    ProfileTab *tab = openTab();
    QLineEdit *amount = openTransferDialog(tab);
    ASSERT_NE(amount, nullptr);
    amount->setText(QStringLiteral("10"));
    QList<FilledButton *> buttons = navigator->findChildren<FilledButton *>();
    FilledButton *confirm = nullptr;
    for (FilledButton *b : buttons)
        if (b->text() == appLocalizations().confirmTransfer())
            confirm = b;
    ASSERT_NE(confirm, nullptr);
    // Enter and a click in one turn.
    QTest::keyClick(amount, Qt::Key_Return);
    confirm->click();
    ASSERT_TRUE(settle([] { return requests("/user/transfer").size() == 1u; }));
    // The account is read again once the transfer is answered.
    ASSERT_TRUE(settle([tab] {
        const auto &s = tab->controller()->state();
        return !s.loading && s.user && s.user->commissionBalance == 2000;
    }));
    pump();
    EXPECT_EQ(requests("/user/transfer").size(), 1u);
}

// A click on Transfer is not lost to a reload: while the account reloads the
// whole tab is the spinner (the button is not on screen to be clicked), and
// once the reload ends the same button, still enabled, opens the dialog at
// its first click.
TEST_F(ProfileTabTest, TransferOpensAtTheFirstClickOnceAReloadHasEnded) {
    ProfileTab *tab = openTab();
    UserCard *card = tab->userCard();
    card->row()->click();
    pump();
    QPushButton *transfer = card->transferButton();
    ASSERT_TRUE(transfer->isVisible());
    ASSERT_TRUE(transfer->isEnabled());
    const QPoint at = transfer->mapTo(navigator.get(), transfer->rect().center());
    const auto amountField = [this]() -> QLineEdit * {
        for (QLineEdit *field : navigator->findChildren<QLineEdit *>())
            if (field->accessibleName() == appLocalizations().amountToTransfer())
                return field;
        return nullptr;
    };

    tab->reload(); // the load has started: its answer comes with the next turns
    ASSERT_TRUE(tab->controller()->state().loading);
    EXPECT_FALSE(transfer->isVisible());
    QWidget *under = navigator->childAt(at);
    ASSERT_NE(under, nullptr);
    EXPECT_FALSE(under == transfer || transfer->isAncestorOf(under));
    QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(navigator.get(), at));
    ASSERT_TRUE(settle([tab] { return !tab->controller()->state().loading; }));
    pump();
    EXPECT_EQ(amountField(), nullptr); // nothing was queued for later

    EXPECT_EQ(card->transferButton(), transfer);
    EXPECT_TRUE(transfer->isVisible());
    EXPECT_TRUE(transfer->isEnabled());
    EXPECT_EQ(transfer->mapTo(navigator.get(), transfer->rect().center()), at);
    QTest::mouseClick(transfer, Qt::LeftButton);
    pump();
    EXPECT_NE(amountField(), nullptr);
}

// The tab is not drawn under a dialog: a refused amount shows with the
// transfer dialog, which stays open with the amount, and nothing is sent.
TEST_F(ProfileTabTest, ARefusedTransferShowsItsMessageOverTheDialog) {
    // In the app the tab lives in the home frame, which hosts its messages.
    auto *tab = new ProfileTab(tabContext());
    CommonScaffold::Options frame;
    frame.body = tab;
    host(new CommonScaffold(frame));
    ASSERT_TRUE(settle([tab] { return !tab->controller()->state().loading; }));
    pump();
    QLineEdit *amount = openTransferDialog(tab);
    ASSERT_NE(amount, nullptr);
    const struct {
        const char *typed;
        QString message;
    } cases[] = {{"40", appLocalizations().amountMoreThanBalance()},
                 {"", appLocalizations().pleaseInputAmount()}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        amount->setText(QString::fromLatin1(c.typed));
        QTest::keyClick(amount, Qt::Key_Return);
        pump();
        EXPECT_EQ(shownMessage(), c.message);
        ASSERT_NE(TransientMessageView::current(), nullptr);
        EXPECT_TRUE(TransientMessageView::current()->isVisible());
        EXPECT_TRUE(amount->isVisible());
        EXPECT_EQ(amount->text(), QString::fromLatin1(c.typed));
    }
    EXPECT_TRUE(requests("/user/transfer").empty());
}

TEST_F(ProfileTabTest, TheExpiryOfNoPlanSwitchesToThePlansPage) {
    standin().scriptJson(QStringLiteral("/api/v1/user/getSubscribe"), 200,
                         Json{{"data", Json{{"plan_id", 0}, {"plan", nullptr}}}});
    // The home frame's pages move through the app's controller.
    HarnessOptions options = HarnessOptions::withoutEngine();
    options.api = api;
    ControllerHarness harness(options);
    ScreenContext context = tabContext();
    context.store = &harness.store();
    context.controller = &harness.controller();
    ProfileTab *tab = openTab(context);
    EXPECT_EQ(tab->userCard()->expiryState().kind, support::Expiry::Kind::noPlan);
    harness.ui.events.clear();
    tab->userCard()->expiry()->click();
    EXPECT_EQ(harness.ui.events, QStringList{QStringLiteral("page 1")});
    EXPECT_EQ(harness.store().currentPageLabel().get(), PageLabel::plans);
    // The rail shows the logs too: the plans page is one further on.
    harness.store().appSetting().updateState([](AppSettingProps p) {
        p.openLogs = true;
        return p;
    });
    tab->userCard()->expiry()->click();
    EXPECT_EQ(harness.ui.events.last(), QStringLiteral("page 2"));
    navigator.reset(); // the tab goes before the store it reads
}

TEST_F(ProfileTabTest, TheGiftCardBoxClearsAfterASuccess) {
    useConfig(1);
    GiftCardBox box(screens());
    box.show();
    box.header()->click();
    EXPECT_TRUE(box.isExpanded());
    QTest::keyClicks(box.codeField(), QStringLiteral(" GIFT-2026-DEMO "));
    int reloads = 0;
    QObject::connect(&box, &GiftCardBox::redeemed, [&reloads] { ++reloads; });
    box.redeemButton()->click();
    EXPECT_TRUE(ButtonBusy::refusesPresses(box.redeemButton())); // off in the turn it was pressed
    EXPECT_TRUE(ButtonBusy::isBusy(box.redeemButton()));         // with its ring
    box.redeemButton()->click();
    ASSERT_TRUE(settle([&box] { return !ButtonBusy::refusesPresses(box.redeemButton()); }));
    EXPECT_EQ(requests("/user/redeemgiftcard").size(), 1u);
    EXPECT_TRUE(box.codeField()->text().isEmpty());
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(states->paymentSuccess().get(), 1);
}

} // namespace
} // namespace tw::test
