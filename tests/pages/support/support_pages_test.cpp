// The support pages offscreen, against the stand-in's demo account: what
// each view shows, the dialogs, keys and accessible names.
#include "common/bidi_text.h"
#include "support_pages_fixture.h"

#include "pages/support/conversation_view.h"
#include "pages/support/invite_code_controller.h"
#include "pages/support/invite_code_page.h"
#include "pages/support/notice_card.h"
#include "pages/support/notice_controller.h"
#include "pages/support/notice_page.h"
#include "pages/support/support_rules.h"
#include "pages/support/ticket_detail_controller.h"
#include "pages/support/ticket_detail_page.h"
#include "pages/support/ticket_list_controller.h"
#include "pages/support/ticket_list_page.h"
#include "pages/support/ticket_list_view.h"
#include "process_wide_environment.h"
#include "screen_look.h"

#include "l10n/app_localizations.h"
#include "l10n/message_lookup.h"
#include "l10n/toolkit_locale.h"
#include "models/route_names.h"
#include "shell/release_notes.h"
#include "system/request.h"
#include "widgets/button_busy.h"
#include "widgets/buttons.h"
#include "widgets/context.h"
#include "widgets/icons.h"
#include "widgets/load_state_view.h"
#include "widgets/scaffold.h"
#include "widgets/theme.h"
#include "widgets/transient_message.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace tw::test {
namespace {

// The variable exists so that its initializer registers the environment before main runs the
// tests. gtest takes ownership of the object and deletes it.
const auto *const kSupportPagesTestEnvironment = ::testing::AddGlobalTestEnvironment(
    new ProcessWideEnvironment<l10n::MessageLookup, ToolkitTranslations, Theme, Request>);

using namespace std::chrono_literals;

TEST_F(SupportPagesTest, NoticesListAsCardsThatOpenToTheirBody) {
    auto *page = host(new NoticePage(screens()));
    ASSERT_TRUE(settle([page] { return !page->controller()->state().loading; }));
    pump();
    EXPECT_FALSE(ButtonBusy::refusesPresses(page->refreshButton()));
    const QList<NoticeCard *> cards = page->cards();
    ASSERT_EQ(cards.size(), 4); // the seeded ones, without the hidden one
    EXPECT_EQ(cards[0]->header()->accessibleName(), QStringLiteral("新春活动"));
    // A notice without a title still needs a name a reader can speak, so the header falls back to
    // the general word.
    EXPECT_EQ(cards[1]->header()->accessibleName(), QStringLiteral("公告")); // no title
    // The body is built only when the card is opened, so a closed card has none.
    EXPECT_EQ(cards[0]->body(), nullptr);
    cards[0]->header()->setFocus();
    // The first card is opened by key and the second by click, which covers both ways.
    QTest::keyClick(cards[0]->header(), Qt::Key_Return);
    pump();
    ASSERT_NE(cards[0]->body(), nullptr);
    // The kind is chosen for each notice: the first body is shown as HTML, the second as Markdown.
    EXPECT_EQ(cards[0]->body()->kind(), ReleaseNotesKind::html);
    EXPECT_GT(cards[0]->body()->height(), 20); // sized to its content
    cards[1]->header()->click();
    pump();
    ASSERT_NE(cards[1]->body(), nullptr);
    EXPECT_EQ(cards[1]->body()->kind(), ReleaseNotesKind::markdown);
    // A link that is no web address is refused and named, one run in any sentence.
    emit cards[1]->body()->anchorClicked(QUrl(QStringLiteral("file:///etc/passwd")));
    pump();
    // The address is wrapped as a left-to-right run, so its parts keep their order inside a
    // right-to-left sentence too.
    EXPECT_EQ(shownMessage(), appLocalizations().unableToOpenLink() + QStringLiteral("：") +
                                  isolatedLeftToRight(QStringLiteral("file:///etc/passwd")));
    // The image that exists loads; the missing one gives the placeholder.
    ASSERT_NE(cards[0]->image(), nullptr);
    ASSERT_NE(cards[1]->image(), nullptr);
    // Both pictures are fetched on their own after the cards open, so the test waits for one to
    // arrive and the other to fail.
    ASSERT_TRUE(
        settle([&] { return cards[0]->image()->hasImage() && cards[1]->image()->failed(); }));

    // F5 within 2 s is refused with a message; later it reloads, all closed.
    QTest::keyClick(page, Qt::Key_F5);
    // The fake clock has not moved since the first load, so the reload is inside the guard however
    // long the steps above really took.
    EXPECT_EQ(shownMessage(), appLocalizations().noRefresh());
    clock.advance(2s);
    page->refreshButton()->click();
    // Checked straight after the click, before events are delivered; later the reload could
    // already be over.
    EXPECT_TRUE(ButtonBusy::refusesPresses(page->refreshButton())); // while it runs
    ASSERT_TRUE(settle([page] { return !page->controller()->state().loading; }));
    pump();
    for (NoticeCard *card : page->cards())
        EXPECT_FALSE(card->isExpanded());
}

// Nine codes leave room for another, so the create button shows; the tenth hides it.
TEST_F(SupportPagesTest, InviteTilesAndTheCreateButtonUnderTenCodes) {
    Json codes = Json::array();
    for (int i = 0; i < 9; ++i)
        codes.push_back(Json{{"code", "C" + std::to_string(i)}, {"created_at", 0}});
    standin().scriptJson(
        QStringLiteral("/api/v1/user/invite/fetch"), 200,
        Json{{"data", Json{{"codes", codes}, {"stat", Json::array({3, 12345, 500, 20})}}}});
    auto *page = host(new InviteCodePage(screens()));
    ASSERT_TRUE(settle([page] { return !page->controller()->state().loading; }));
    pump();
    // The tiles do not follow the order of "stat" [3, 12345, 500, 20]: the count comes first, then
    // the last value as a percentage, then the two amounts, which are in hundredths, so 12345
    // reads ¥123.45 and 500 reads ¥5.00.
    EXPECT_EQ(page->tileValues(), (QStringList{QStringLiteral("3"), QStringLiteral("20%"),
                                               isolatedLeftToRight(QStringLiteral("¥123.45")),
                                               isolatedLeftToRight(QStringLiteral("¥5.00"))}));
    EXPECT_EQ(page->codeRows().size(), 9);
    EXPECT_EQ(page->codeRows()[0]->accessibleName(), QStringLiteral("C0"));
    EXPECT_FALSE(page->createButton()->isHidden());

    codes.push_back(Json{{"code", "C9"}, {"created_at", 0}});
    // This "stat" has a single value. The tiles whose values are missing show a dash rather than a
    // zero or an error.
    standin().scriptJson(QStringLiteral("/api/v1/user/invite/fetch"), 200,
                         Json{{"data", Json{{"codes", codes}, {"stat", Json::array({1})}}}});
    // The clock was not moved: unlike the notices, this page takes a refresh right after a load.
    page->refreshButton()->click();
    ASSERT_TRUE(settle([page] { return !page->controller()->state().loading; }));
    pump();
    EXPECT_TRUE(page->createButton()->isHidden());
    EXPECT_EQ(page->tileValues(), (QStringList{QStringLiteral("1"), QStringLiteral("-"),
                                               QStringLiteral("-"), QStringLiteral("-")}));
}

TEST_F(SupportPagesTest, AnOpenTicketTakesRepliesByEnter) {
    auto *page = host(new TicketDetailPage(screens(), 1));
    ASSERT_TRUE(settle([page] { return !page->controller()->state().loading; }));
    pump();
    EXPECT_FALSE(page->replyBar()->isHidden());
    EXPECT_FALSE(page->closeButton()->isHidden());
    EXPECT_EQ(page->statusText(), QStringLiteral("待处理"));
    // The seeded conversation has two messages; the count is kept so that the reply can be seen as
    // one more row.
    const int messages = page->conversation()->model()->rowCount();
    EXPECT_EQ(messages, 2);

    page->replyField()->setFocus();
    QTest::keyClicks(page->replyField(), QStringLiteral("line one"));
    // With Shift, Return puts a line break into the text and sends nothing; without it, Return
    // sends the reply.
    QTest::keyClick(page->replyField(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(page->replyField(), QStringLiteral("line two"));
    EXPECT_EQ(page->replyField()->toPlainText(), QStringLiteral("line one\nline two"));
    EXPECT_EQ(requests("/user/ticket/reply").size(), 0u);
    QTest::keyClick(page->replyField(), Qt::Key_Return);
    ASSERT_TRUE(settle([page] { return !page->controller()->state().submitting; }));
    pump();
    EXPECT_EQ(requests("/user/ticket/reply").size(), 1u);
    // The field is emptied only by a reply that went through.
    EXPECT_TRUE(page->replyField()->toPlainText().isEmpty());
    EXPECT_EQ(page->conversation()->model()->rowCount(), messages + 1);
}

TEST_F(SupportPagesTest, AClosedTicketCanOnlyBeRead) {
    auto *page = host(new TicketDetailPage(screens(), 2), {400, 760});
    ASSERT_TRUE(settle([page] { return !page->controller()->state().loading; }));
    pump();
    // A closed ticket offers neither a reply nor another close; both controls are hidden, not just
    // disabled.
    EXPECT_TRUE(page->replyBar()->isHidden());
    EXPECT_TRUE(page->closeButton()->isHidden());
    EXPECT_EQ(page->statusText(), QStringLiteral("已关闭"));
}

TEST_F(SupportPagesTest, BubblesSitAtTheEndForTheCustomerAndMirrorRightToLeft) {
    auto *page = host(new TicketDetailPage(screens(), 1), {400, 760});
    ASSERT_TRUE(settle([page] { return !page->controller()->state().loading; }));
    pump();
    ConversationView *view = page->conversation();
    // The style option is filled by hand, so the delegate can be asked for its rectangles in both
    // directions without painting or changing the application's layout.
    QStyleOptionViewItem option;
    option.initFrom(view->viewport());
    option.font = view->font();
    const auto sides = [&](Qt::LayoutDirection direction) {
        option.direction = direction;
        // The row is 400 wide, so a bubble whose centre lies beyond 200 sits on the right.
        option.rect = QRect(0, 0, 400, 100);
        // Row 0 is the customer's message and row 1 the answer to it, so the two must end up on
        // opposite sides.
        const QRect mine = view->bubbles()->bubbleRect(option, view->model()->index(0, 0));
        const QRect theirs = view->bubbles()->bubbleRect(option, view->model()->index(1, 0));
        return std::pair{mine.center().x() > 200, theirs.center().x() > 200};
    };
    EXPECT_EQ(sides(Qt::LeftToRight), (std::pair{true, false}));
    // The same rows mirrored: the customer's bubble, on the right before, is now on the left.
    EXPECT_EQ(sides(Qt::RightToLeft), (std::pair{false, true}));
}

TEST_F(SupportPagesTest, TheTicketListClosesByKeyAfterAConfirmation) {
    auto *page = host(new TicketListPage(screens()));
    ASSERT_TRUE(settle([page] { return !page->controller()->state().loading; }));
    pump();
    TicketListView *list = page->list();
    ASSERT_EQ(list->model()->rowCount(), 2);
    EXPECT_EQ(list->model()->index(0, 0).data(Qt::AccessibleTextRole).toString(),
              page->controller()->state().tickets[0].subject);
    // The open ticket is the seeded first one, listed last (newest first).
    int openRow = -1;
    // The row is looked up by status 0, so the test does not depend on where the list sorts the
    // open ticket.
    for (int row = 0; row < list->model()->rowCount(); ++row)
        if (list->ticketModel()->tickets()[row].status == 0)
            openRow = row;
    ASSERT_GE(openRow, 0);
    list->setFocus();
    list->setCurrentIndex(list->model()->index(openRow, 0));
    QTest::keyClick(list, Qt::Key_Delete);
    pump();
    // The confirmation is up: Esc dismisses it and nothing is sent.
    ASSERT_GE(navigator->routes().size(), 2);
    QTest::keyClick(navigator.get(), Qt::Key_Escape);
    // One route left is the list page itself, so the confirmation is really gone before the
    // requests are counted.
    ASSERT_TRUE(settle([this] { return navigator->routes().size() == 1; }));
    pump();
    EXPECT_EQ(requests("/user/ticket/close").size(), 0u);
}

// No value for `messages` leaves the ticket's message list unset, while an empty list gives a
// ticket with a list that has nothing in it; rows must cope with both. The time is derived from
// the id, so each ticket gets its own: id 3 gives 1700000003.
Ticket ticketOf(qint64 id, qint64 level, qint64 status, std::optional<QStringList> messages) {
    Ticket t;
    t.id = id;
    t.subject = QStringLiteral("Subject %1").arg(id);
    t.level = level;
    t.status = status;
    t.createdAt = 1700000000 + id;
    if (messages) {
        t.message = QList<TicketMessage>{};
        for (const QString &text : *messages) {
            TicketMessage m;
            m.message = text;
            t.message->append(m);
        }
    }
    return t;
}

// Each row is a child of the list's interface at its own index. Null comes back when the list has
// no interface or the row is past the end, and callers that can't rule this out must check.
QAccessibleInterface *rowInterface(TicketListView *list, int row) {
    QAccessibleInterface *root = QAccessible::queryAccessibleInterface(list);
    return root && row < root->childCount() ? root->child(row) : nullptr;
}

// A painted row tells a reader what the card shows, and offers what the
// card's button and a click do.
TEST_F(SupportPagesTest, ATicketRowReadsAsItsCardAndOffersItsActions) {
    const AppLocalizations &l = appLocalizations();
    const QString press = QAccessibleActionInterface::pressAction();
    const QString close = TicketListView::kCloseAction;
    // Each case gives a ticket and what its row must say and offer. Only the last message is read,
    // with its line break turned into a blank, so "first" is absent and "last\nline" becomes "last
    // line". Tickets without messages end with their status. The fourth has a status of 7, which
    // has no name of its own and reads as unknown.
    const struct {
        Ticket ticket;
        QStringList extraLines; // after the priority and the time
        QStringList actions;
    } cases[] = {
        // Open: the close button stands where a chip would be, so no status.
        {ticketOf(1, 0, 0, QStringList{QStringLiteral("first"), QStringLiteral("last\nline")}),
         {QStringLiteral("last line")},
         {press, close}},
        {ticketOf(2, 1, 1, std::nullopt), {QStringLiteral("已关闭")}, {press}},
        {ticketOf(3, 2, 2, QStringList{}), {QStringLiteral("已处理")}, {press}},
        {ticketOf(4, 5, 7, QStringList{QStringLiteral("x")}),
         {QStringLiteral("未知"), QStringLiteral("x")},
         {press}},
    };
    TicketListView list;
    QList<Ticket> tickets;
    for (const auto &c : cases)
        tickets << c.ticket;
    // The model is filled directly, without a controller or the panel, so statuses and levels that
    // the seeded data lacks can be tried.
    list.ticketModel()->setTickets(tickets);
    list.resize(480, 900);
    list.show();
    pump();
    for (int row = 0; row < int(std::size(cases)); ++row) {
        const auto &c = cases[row];
        SCOPED_TRACE(row);
        QAccessibleInterface *node = rowInterface(&list, row);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->text(QAccessible::Name), c.ticket.subject);
        // Priority and time open every description and the case's lines follow. For the fourth
        // ticket that makes four lines: priority, time, 未知 and x.
        const QStringList lines = QStringList{support::ticketPriorityText(c.ticket.level),
                                              support::panelTime(c.ticket.createdAt)} +
                                  c.extraLines;
        EXPECT_EQ(node->text(QAccessible::Description), lines.join(QLatin1Char('\n')));
        // 待处理 is the status the detail page shows for an open ticket; no row may read it out, the
        // open one included.
        EXPECT_FALSE(node->text(QAccessible::Description).contains(QStringLiteral("待处理")));
        QAccessibleActionInterface *actions = node->actionInterface();
        ASSERT_NE(actions, nullptr);
        EXPECT_EQ(actions->actionNames(), c.actions);
        EXPECT_EQ(actions->localizedActionName(press), l.openTicket());
        // The key is compared in its native spelling, which differs between platforms, so the
        // expected text is made the same way.
        EXPECT_EQ(actions->keyBindingsForAction(press).value(0),
                  QKeySequence(Qt::Key_Return).toString(QKeySequence::NativeText));
        if (c.actions.contains(close)) {
            EXPECT_EQ(actions->localizedActionName(close), l.closeTicket());
            EXPECT_EQ(
                actions->keyBindingsForAction(close),
                QStringList{QKeySequence(QKeySequence::Delete).toString(QKeySequence::NativeText)});
        }
    }
    // While a close runs no open ticket offers to close.
    list.ticketModel()->setClosing(true);
    // Row 0 is the only open ticket and loses its close action; it can still be opened.
    EXPECT_EQ(rowInterface(&list, 0)->actionInterface()->actionNames(), QStringList{press});
}

// The row's actions and their keys go the way of a click: opening pushes the
// ticket's page, closing asks first and sends only once confirmed.
TEST_F(SupportPagesTest, TicketRowsOpenAndCloseByTheirActionsAndKeys) {
    auto *page = host(new TicketListPage(screens()));
    ASSERT_TRUE(settle([page] { return !page->controller()->state().loading; }));
    pump();
    TicketListView *list = page->list();
    int openRow = -1;
    int closedRow = -1;
    // The conditional picks the variable to assign, so one pass finds both rows; if several rows
    // match, the last one counts.
    for (int row = 0; row < list->model()->rowCount(); ++row)
        (list->ticketModel()->tickets()[row].status == 0 ? openRow : closedRow) = row;
    ASSERT_GE(openRow, 0);
    ASSERT_GE(closedRow, 0);
    // The recorded entry for opening the ticket's page. The route is only logged, so the list
    // stays on top and can be used again at once.
    const QString detail = QStringLiteral("open:") + routes::kTicketDetail;
    // Looks for a visible button by its text. Null means that no confirmation is up, so the same
    // search also checks whether the question was asked.
    const auto confirmButton = [this]() -> QAbstractButton * {
        for (QAbstractButton *b : navigator->findChildren<QAbstractButton *>())
            if (b->text() == appLocalizations().confirm() && b->isVisible())
                return b;
        return nullptr;
    };

    // A reader's press opens the ticket.
    rowInterface(list, closedRow)
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    // The list must be idle before its rows are used again, in case opening the ticket made it
    // load.
    ASSERT_TRUE(settle([page] { return !page->controller()->state().loading; }));
    pump();
    EXPECT_EQ(calls.count(detail), 1);

    // So does Enter on the current row, reached by Tab.
    page->createButton()->setFocus();
    // Tab from the create button must land on the list, which shows that it can be reached without
    // a mouse.
    QTest::keyClick(page->createButton(), Qt::Key_Tab);
    ASSERT_TRUE(list->hasFocus());
    list->setCurrentIndex(list->model()->index(closedRow, 0));
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(settle([page] { return !page->controller()->state().loading; }));
    pump();
    EXPECT_EQ(calls.count(detail), 2);

    // The key a reader is told closes the open ticket asks first; Esc sends nothing.
    list->setFocus();
    list->setCurrentIndex(list->model()->index(openRow, 0));
    // The key is taken from what the row tells a reader instead of being written out here, so the
    // test fails if the announced key and the working one ever differ.
    const QStringList keys = rowInterface(list, openRow)
                                 ->actionInterface()
                                 ->keyBindingsForAction(TicketListView::kCloseAction);
    ASSERT_EQ(keys.size(), 1);
    const QKeySequence closeKey = QKeySequence::fromString(keys[0], QKeySequence::NativeText);
    // A sequence can hold several key presses; just one is expected, so sending the first is
    // sending all of it.
    ASSERT_EQ(closeKey.count(), 1);
    QTest::keyClick(list, closeKey[0].key(), closeKey[0].keyboardModifiers());
    pump();
    ASSERT_NE(confirmButton(), nullptr);
    QTest::keyClick(navigator.get(), Qt::Key_Escape);
    ASSERT_TRUE(settle([this] { return navigator->routes().size() == 1; }));
    EXPECT_EQ(requests("/user/ticket/close").size(), 0u);

    // Read before the close, since the list loads again afterwards and the row may then hold
    // another ticket.
    const qint64 openId = list->ticketModel()->tickets()[openRow].id;
    // A reader's close action, 2 s later, asks too; confirmed, the ticket closes.
    clock.advance(2s);
    // The two seconds were needed because the confirmation dismissed above already took the guard;
    // sooner, this action would not ask at all.
    rowInterface(list, openRow)->actionInterface()->doAction(TicketListView::kCloseAction);
    pump();
    QAbstractButton *confirm = confirmButton();
    ASSERT_NE(confirm, nullptr);
    confirm->click();
    // The request is awaited first: waiting only for an idle page could succeed before the close
    // had even begun.
    ASSERT_TRUE(settle([this] { return requests("/user/ticket/close").size() == 1u; }));
    ASSERT_TRUE(settle([page] {
        const auto &s = page->controller()->state();
        return !s.closing && !s.loading;
    }));
    // The body is compared as exact text: for ticket 1 it is {"id":1}, the id as a number without
    // quotes. That it carries openId shows that the row's action reached the right ticket.
    EXPECT_EQ(requests("/user/ticket/close")[0]["body"],
              QStringLiteral("{\"id\":%1}").arg(openId).toStdString());
    pump();
    EXPECT_EQ(shownMessage(), appLocalizations().ticketClosed());
}

} // namespace
} // namespace tw::test
