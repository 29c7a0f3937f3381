# The support pages' logic (rules, throttles and the page controllers, tested
# without a window; the account tab's controllers build on the rules) and the
# pages: notices, invite codes, tickets and a ticket's conversation.
tw_add_library(tw_support_logic
  SOURCES support/support_rules.cpp support/notice_controller.cpp
          support/invite_code_controller.cpp support/ticket_list_controller.cpp
          support/ticket_detail_controller.cpp
  DEPS tw_account_logic tw_providers tw_panel tw_system tw_log tw_models tw_l10n tw_common
       Qt6::Core QCoro6::Core)

list(APPEND TW_PAGES_SOURCES
  support/support_widgets.cpp support/notice_card.cpp support/notice_page.cpp
  support/invite_code_page.cpp support/ticket_list_view.cpp support/ticket_draft_dialog.cpp
  support/ticket_list_page.cpp support/conversation_view.cpp support/ticket_detail_page.cpp)
list(APPEND TW_PAGES_DEPS tw_support_logic)
