#include "support_controllers_fixture.h"

#include "pages/support/invite_code_controller.h"
#include "pages/support/notice_controller.h"
#include "pages/support/ticket_detail_controller.h"
#include "pages/support/ticket_list_controller.h"

#include "l10n/app_localizations.h"
#include "log/spawn_logged.h"
#include "providers/account_states.h"
#include "reactive/context.h"
#include "run_task.h"

#include <memory>

namespace tw::test {
namespace {

using namespace std::chrono_literals;
using support::Tone;

// Of the five scripted notices only "a" (true) and "b" (1) are listed; false, 0 and a missing
// "show" leave a notice out.
TEST_F(SupportControllersTest, NoticesListTrueOrOneAndReloadAtMostEveryTwoSeconds) {
    NoticeController page(screens());
    record(&page);
    scriptData("/user/notice/fetch",
               Json::parse(R"([{"title":"a","show":true},{"title":"b","show":1},
                               {"title":"c","show":false},{"title":"d","show":0},{"title":"e"}])"));
    EXPECT_TRUE(page.state().loading); // a fresh page shows its spinner
    runTask(page.fetchNotices());
    ASSERT_EQ(page.state().notices.size(), 2);
    EXPECT_EQ(page.state().notices[1]["title"], "b");
    page.toggleExpanded(1);
    EXPECT_TRUE(page.isExpanded(1));

    // One millisecond short of the limit the reload is refused with a message. No request goes out
    // and the list is not replaced, so the opened card stays open.
    clock.advance(1999ms);
    runTask(page.fetchNotices());
    EXPECT_EQ(shownTexts(), QStringList{appLocalizations().noRefresh()});
    EXPECT_EQ(requests("/user/notice/fetch").size(), 1u);
    EXPECT_TRUE(page.isExpanded(1));

    // This makes 2000 ms since the first load. The refused try at 1999 ms did not start the guard
    // again, or this one would be refused too.
    clock.advance(1ms);
    runTask(page.fetchNotices()); // the seeded notices: all closed again
    EXPECT_EQ(requests("/user/notice/fetch").size(), 2u);
    EXPECT_FALSE(page.isExpanded(1));
    EXPECT_FALSE(page.state().refreshing);

    // A "show" of another kind fails the load; the notices shown stay.
    const auto before = page.state().notices;
    // Moves past the guard; without this the call would be refused and the scripted answer would
    // not be read.
    clock.advance(2s);
    scriptData("/user/notice/fetch", Json::parse(R"([{"title":"x","show":"1"}])"));
    runTask(page.fetchNotices());
    EXPECT_EQ(page.state().error, QStringLiteral("获取公告信息失败，服务器返回异常数据"));
    EXPECT_EQ(page.state().notices, before);
    EXPECT_FALSE(page.state().loading);
}

TEST_F(SupportControllersTest, NoticeFailuresLoseTheExceptionWordAndLateAnswersAreDropped) {
    auto page = std::make_unique<NoticeController>(screens());
    standin().scriptJson(QStringLiteral("/api/v1/user/notice/fetch"), 500,
                         Json{{"message", "Exception: 维护中"}});
    runTask(page->fetchNotices());
    EXPECT_EQ(page->state().error, QStringLiteral("维护中"));

    // The guard must be over, or the second fetch would end at once with no answer on its way.
    clock.advance(2s);
    auto fetching = page->fetchNotices();
    page.reset(); // the page closed while the answer was on its way
    // There is nothing left to inspect: the check is that the coroutine, resumed after its
    // controller is gone, still runs to its end.
    runTask(std::move(fetching));
}

TEST_F(SupportControllersTest, InviteCreationSendsOnceInThreeSecondsAndReloads) {
    InviteCodeController page(screens());
    record(&page);
    runTask(page.fetchData());
    ASSERT_TRUE(page.state().data);
    // The count before the creation. One more code afterwards, with no fetch by the test, shows
    // that the creation reloaded the list.
    const auto codes = page.state().data->codes.size();
    EXPECT_TRUE(page.canCreate());

    runTask(page.createInviteCode());
    EXPECT_EQ(page.state().data->codes.size(), codes + 1);
    // Still inside the three seconds by one millisecond: the second creation sends nothing and
    // only shows the busy message.
    clock.advance(2999ms);
    runTask(page.createInviteCode());
    EXPECT_EQ(requests("/user/invite/save").size(), 1u);
    EXPECT_EQ(shownTexts(), (QStringList{appLocalizations().createInviteCodeSuccess(),
                                         appLocalizations().createInviteCodeBusy()}));

    // A refused creation shows its text in the error view and the message.
    clock.advance(3s);
    // The refusal comes with status 200; it is "data" being false that makes it a failure, and
    // "message" gives the reason.
    standin().scriptJson(QStringLiteral("/api/v1/user/invite/save"), 200,
                         Json{{"data", false}, {"message", "邀请码数量已达上限"}});
    shown.clear();
    runTask(page.createInviteCode());
    EXPECT_EQ(page.state().error, QStringLiteral("创建邀请码失败: 邀请码数量已达上限"));
    EXPECT_FALSE(page.state().loading);
    ASSERT_EQ(shown.size(), 1u);
    // The message puts the localized failure text before the whole error text, so the operation is
    // named twice; the error view shows the second part alone.
    EXPECT_EQ(shown[0].text, appLocalizations().createInviteCodeFailed() +
                                 QStringLiteral(": 创建邀请码失败: 邀请码数量已达上限"));
    EXPECT_EQ(shown[0].tone, Tone::failure);
}

// F5 and Retry while a creation runs load nothing: the creation loads the
// codes itself when it ends.
TEST_F(SupportControllersTest, TheInvitePageLoadsNothingWhileACreationRuns) {
    InviteCodeController page(screens());
    runTask(page.reload());
    const auto fetches = requests("/user/invite/fetch").size();
    ASSERT_EQ(fetches, 1u);
    // The call runs up to its first wait before it returns, so the creation is already under way
    // when the reload below is tried.
    auto creating = page.createInviteCode(); // waits for the panel now
    // Judged without running the event loop, which would let the creation
    // end meanwhile: a reload that fetched would still be waiting.
    QCoro::Task<void> reloading = page.reload();
    EXPECT_TRUE(reloading.isReady());
    runTask(std::move(creating));
    // Exactly one fetch more, and it is the creation's own: the reload in between added none.
    EXPECT_EQ(requests("/user/invite/fetch").size(), fetches + 1);
    // With the creation over, a reload fetches again, which makes two more than the first count.
    runTask(page.reload());
    EXPECT_EQ(requests("/user/invite/fetch").size(), fetches + 2);
}

// Without a configuration there is no text to copy, only a message with the reason. Once it is
// fetched, the invite link goes in front of the code: "abc" and "XYZ" give "abcXYZ".
TEST_F(SupportControllersTest, CopiedCodesNeedTheConfiguration) {
    InviteCodeController page(screens());
    const auto none = page.copyFor(QStringLiteral("XYZ"));
    EXPECT_FALSE(none.text);
    EXPECT_EQ(none.message, appLocalizations().copyInviteCodeFailed() + QStringLiteral(": ") +
                                appLocalizations().cannotGetConfigError());
    useConfig(1, QStringLiteral("abc"));
    EXPECT_EQ(page.copyFor(QStringLiteral("XYZ")).text, QStringLiteral("abcXYZ"));
}

TEST_F(SupportControllersTest, ClosingATicketIsConfirmedGuardedAndSentOnce) {
    TicketListController page(screens());
    record(&page);
    runTask(page.fetchTickets());
    int asked = 0;
    // Stands in for the confirmation dialog and counts how often it was asked.
    const auto yes = [&asked]() -> QCoro::Task<std::optional<bool>> {
        ++asked;
        co_return true;
    };
    // Two presses in one turn: the second is refused by the guard.
    auto first = page.closeTicket(1, yes);
    // Both calls are made before either task is run to its end, so the first has to take the guard
    // before its first wait.
    auto second = page.closeTicket(1, yes);
    EXPECT_TRUE(page.state().closing); // disabled in the turn it was accepted
    runTask(std::move(first));
    runTask(std::move(second));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(requests("/user/ticket/close").size(), 1u);
    // A single message also shows that the refused second press says nothing.
    EXPECT_EQ(shownTexts(), QStringList{appLocalizations().ticketClosed()});
    EXPECT_FALSE(page.state().closing);

    // A refusal is a failure with the operation's text; the list is not fetched.
    clock.advance(2s);
    scriptData("/user/ticket/close", false);
    // Counted after the successful close, so that only a fetch by the refused one could change it.
    const auto fetches = requests("/user/ticket/fetch").size();
    shown.clear();
    runTask(page.closeTicket(1, yes));
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("关闭工单失败")});
    EXPECT_EQ(requests("/user/ticket/fetch").size(), fetches);

    // A cancelled confirmation sends nothing but still counts for the guard.
    clock.advance(2s);
    // The clock stands still between the cancelled and the confirmed try. The total stays at two,
    // the success and the refusal above, because the cancelled try already took the guard.
    const auto no = []() -> QCoro::Task<std::optional<bool>> { co_return false; };
    runTask(page.closeTicket(1, no));
    runTask(page.closeTicket(1, yes));
    EXPECT_EQ(requests("/user/ticket/close").size(), 2u);
}

TEST_F(SupportControllersTest, AnUnsentTicketFillsTheNextDialogUntilOneIsCreated) {
    TicketListController page(screens());
    record(&page);
    runTask(page.fetchTickets());
    QList<TicketDraft> offered;
    const TicketDraft typed{QStringLiteral("Help"), 2, QStringLiteral("body")};
    // Keeps each draft it is opened with and answers with the typed one, so the length of
    // `offered` tells how often the dialog was shown.
    const auto dialog = [&offered,
                         typed](TicketDraft draft) -> QCoro::Task<std::optional<TicketDraft>> {
        offered << draft;
        co_return typed;
    };
    // A refused creation must keep what was typed, so the draft is still pending afterwards.
    scriptData("/user/ticket/save", false);
    runTask(page.createTicket(dialog));
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("创建工单失败")});
    EXPECT_EQ(page.pendingDraft().subject, QStringLiteral("Help"));

    clock.advance(1s);
    runTask(page.createTicket(dialog)); // inside the guard: not even the dialog
    EXPECT_EQ(offered.size(), 1);

    // The second of the two steps: 2 s after the first try the guard is over and the dialog opens
    // again, now filled with the kept draft.
    clock.advance(1s);
    shown.clear();
    runTask(page.createTicket(dialog));
    ASSERT_EQ(offered.size(), 2);
    EXPECT_EQ(offered[1].subject, QStringLiteral("Help"));
    EXPECT_EQ(offered[1].level, 2);
    EXPECT_EQ(shownTexts(), QStringList{appLocalizations().ticketCreatedSuccessfully()});
    EXPECT_TRUE(page.pendingDraft().subject.isEmpty());
    const Json sent = requests("/user/ticket/save");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1]["params"]["subject"], "Help");
    // The logged parameters are text, so level 2 is compared as "2".
    EXPECT_EQ(sent[1]["params"]["level"], "2");
    EXPECT_FALSE(page.state().creating);
}

TEST_F(SupportControllersTest, TicketDetailTriesThreeTimesOneSecondApart) {
    TicketDetailController page(screens(), 1);
    // Only the first two tries fail; the third gets the seeded ticket.
    standin().scriptJson(QStringLiteral("/api/v1/user/ticket/fetch"), 500,
                         Json{{"message", "Exception: 忙"}}, 2);
    auto fetching = page.fetchTicketDetail();
    // The task cannot simply be run to its end here: between tries it waits on the fake clock,
    // which only this test moves.
    ASSERT_TRUE(settle([] { return requests("/user/ticket/fetch").size() == 1u; }));
    // The failure reaches the page after the request reaches the stand-in:
    // the next try waits on the clock only once it has.
    ASSERT_TRUE(settle([this] { return clock.pendingCount() > 0; }));
    drainEvents();
    EXPECT_TRUE(page.state().loading);
    // At 999 ms no second request may have gone out; the next millisecond completes the pause and
    // releases it.
    clock.advance(999ms);
    drainEvents();
    EXPECT_EQ(requests("/user/ticket/fetch").size(), 1u);
    clock.advance(1ms);
    ASSERT_TRUE(settle([] { return requests("/user/ticket/fetch").size() == 2u; }));
    ASSERT_TRUE(settle([this] { return clock.pendingCount() > 0; }));
    drainEvents();
    clock.advance(1s);
    runTask(std::move(fetching));
    ASSERT_TRUE(page.state().ticket);
    EXPECT_EQ(page.state().ticket->id, 1);
    EXPECT_FALSE(page.state().error);

    // Three failures: the last text, without the exception word.
    standin().scriptJson(QStringLiteral("/api/v1/user/ticket/fetch"), 500,
                         Json{{"message", "Exception: 忙"}}, 3);
    auto failing = page.fetchTicketDetail();
    for (int i = 0; i < 3; ++i) {
        // Three requests are logged from the first part, so the tries of this one bring the count
        // to 4, 5 and 6.
        ASSERT_TRUE(settle([i] { return requests("/user/ticket/fetch").size() == 4u + i; }));
        if (i < 2) { // the third failure is the last: no further try waits
            ASSERT_TRUE(settle([this] { return clock.pendingCount() > 0; }));
        }
        drainEvents();
        clock.advance(1s);
    }
    runTask(std::move(failing));
    EXPECT_EQ(page.state().error, QStringLiteral("忙"));
    EXPECT_TRUE(page.state().ticket); // the last ticket stays
}

TEST_F(SupportControllersTest, ARefusedReplyKeepsItsTextAndTheGuardCoversReplyAndClose) {
    TicketDetailController page(screens(), 1);
    record(&page);
    int closedSignals = 0;
    QObject::connect(&page, &TicketDetailController::closed, [&closedSignals] { ++closedSignals; });
    runTask(page.fetchTicketDetail());

    page.setReply(QStringLiteral("   "));
    runTask(page.submitReply()); // blanks only: nothing
    EXPECT_EQ(requests("/user/ticket/reply").size(), 0u);

    // Moves past the two-second guard, so that this reply is judged by the panel's answer alone.
    clock.advance(2s);
    page.setReply(QStringLiteral("  still broken "));
    scriptData("/user/ticket/reply", false);
    runTask(page.submitReply());
    // The text is kept exactly as typed, blanks at both ends included; they are cut only from what
    // is sent, as the body checked below shows.
    EXPECT_EQ(page.state().reply, QStringLiteral("  still broken "));
    EXPECT_EQ(shownTexts(),
              QStringList{appLocalizations().replyFailed() + QStringLiteral(":回复工单失败")});
    EXPECT_FALSE(page.state().submitting);

    // The refusal was scripted for one request, so sending the kept text again, untouched,
    // succeeds and empties the field.
    clock.advance(2s);
    runTask(page.submitReply());
    const Json sent = requests("/user/ticket/reply");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(bodyOf(sent[1])["message"], "still broken");
    EXPECT_TRUE(page.state().reply.isEmpty());
    ASSERT_TRUE(page.state().ticket && page.state().ticket->message);
    // The ticket has been brought up to date as well: its last message is the reply just sent.
    EXPECT_EQ(page.state().ticket->message->last().message, QStringLiteral("still broken"));

    // Reply and close share one guard, so a close straight after a reply sends nothing.
    runTask(page.closeTicket()); // less than 2 s after the reply
    EXPECT_EQ(requests("/user/ticket/close").size(), 0u);
    clock.advance(2s);
    runTask(page.closeTicket());
    EXPECT_EQ(closedSignals, 1);
    EXPECT_EQ(shown.back().text, appLocalizations().ticketClosed());
    EXPECT_EQ(shown.back().tone, Tone::success);
}

} // namespace
} // namespace tw::test
