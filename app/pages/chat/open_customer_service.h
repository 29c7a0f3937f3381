#pragma once

// The customer-service entry of the sign-in page and the account tab: the
// remote configuration's "crisp" value, as it stands when the customer asks
// (ChatEntry), picks the chat page, which is pushed over `from`; a missing or
// malformed value shows its message instead. A tap while the choice is under
// way opens nothing more. The sign-in page passes no account records.

#include "models/panel_records.h"
#include "pages/chat/customer_service_page.h"
#include "pages/screen_context.h"

#include <optional>

namespace tw {

// `parts` are the Crisp page's, which hold every chat page's and what the
// entry reads.
void openCustomerService(QWidget *from, const CustomerServicePage::Parts &parts,
                         const std::optional<UserInfo> &userInfo = std::nullopt,
                         const std::optional<SubscribeInfo> &subscribeInfo = std::nullopt);

// The page "/customer_service" shows: the Crisp page without records.
QWidget *makeCustomerServiceRoutePage(const CustomerServicePage::Parts &parts, QWidget *parent);

} // namespace tw
