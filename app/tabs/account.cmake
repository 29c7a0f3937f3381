# The account tab ("My"): the user card with its commission dialogs, the
# support entries with the gift-card box, sign-out. Its logic (the tab's and
# the gift-card box's controllers) is a library without Qt Widgets, tested
# without a window.
tw_add_library(tw_account_tab_logic
  SOURCES account/profile_controller.cpp account/gift_card_controller.cpp
  DEPS tw_support_logic tw_providers tw_panel tw_system tw_log tw_models tw_l10n tw_common
       Qt6::Core QCoro6::Core)

list(APPEND TW_TABS_SOURCES
  account/user_card.cpp account/commission_dialogs.cpp account/gift_card_box.cpp
  account/profile_tab.cpp)
list(APPEND TW_TABS_DEPS tw_account_tab_logic)
