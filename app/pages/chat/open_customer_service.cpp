/*
 * Turns a tap into a chat page: a ChatEntry kept on the tapped widget finds the choice, and its
 * callback makes the page for that provider and pushes it. A failed choice makes no page and only
 * shows its message. The route page goes round the choice and is a Crisp page.
 */
#include "pages/chat/open_customer_service.h"

#include "log/common_print.h"
#include "log/spawn_logged.h"
#include "pages/chat/chat_entry.h"
#include "pages/chat/chat_view.h"
#include "pages/chat/chatwoot_customer_service_page.h"
#include "pages/chat/customer_service_page.h"
#include "pages/chat/salesmartly_customer_service_page.h"
#include "widgets/base_navigator.h"
#include "widgets/navigator.h"
#include "widgets/transient_message.h"

namespace tw {

namespace {

void push(QWidget *from, QWidget *page) {
    Navigator *navigator = navigatorFor(from, page, "a chat page");
    if (!navigator)
        return;
    // Spawned and not awaited: the caller goes on while the route is still open, and its result is
    // dropped.
    spawnLogged(ignoringResult(navigator->pushRoute(BaseNavigator::routeFor(navigator, page))),
                QStringLiteral("opening customer service"));
}

void open(QWidget *from, const CustomerServicePage::Parts &parts, const ChatChoice &choice,
          const std::optional<UserInfo> &userInfo,
          const std::optional<SubscribeInfo> &subscribeInfo) {
    switch (choice.kind) {
    case ChatChoice::Kind::failed:
        commonPrint().log(QStringLiteral("chat: not opened: ") + choice.message);
        showTransientMessage(from, TransientMessage{choice.message});
        return;
    case ChatChoice::Kind::chatwoot:
        push(from, new ChatwootCustomerServicePage(parts.chatPage, choice.baseUrl,
                                                   choice.websiteToken, userInfo, subscribeInfo));
        return;
    case ChatChoice::Kind::salesmartly:
        push(from, new SalesmartlyCustomerServicePage(parts.chatPage, choice.url));
        return;
    case ChatChoice::Kind::crisp:
        // Given a non-empty id, the page reads no configuration of its own.
        push(from, new CustomerServicePage(parts, userInfo, subscribeInfo, choice.websiteId));
        return;
    }
}

} // namespace

void openCustomerService(QWidget *from, const CustomerServicePage::Parts &parts,
                         const std::optional<UserInfo> &userInfo,
                         const std::optional<SubscribeInfo> &subscribeInfo) {
    // One entry per widget that offers it, living as long as that widget.
    auto *entry = from->findChild<ChatEntry *>(QString(), Qt::FindDirectChildrenOnly);
    // Only a direct child counts: the entry of a widget nested in `from` serves that widget.
    if (!entry)
        entry = new ChatEntry(parts.config, parts.chatPage.makeClock, from);
    // The choice may come after this function has returned, so parts and records are captured by
    // copy; references could dangle by then.
    entry->open([from, parts, userInfo, subscribeInfo](const ChatChoice &choice) {
        open(from, parts, choice, userInfo, subscribeInfo);
    });
}

QWidget *makeCustomerServiceRoutePage(const CustomerServicePage::Parts &parts, QWidget *parent) {
    // Without a chosen id the page reads the current configuration itself.
    return new CustomerServicePage(parts, std::nullopt, std::nullopt, std::nullopt, parent);
}

} // namespace tw
