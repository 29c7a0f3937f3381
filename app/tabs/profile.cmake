# The account tab ("My"): the user card with its commission dialogs, the
# support entries with the gift-card box, sign-out.
list(APPEND TW_TABS_SOURCES
  profile/user_card.cpp profile/commission_dialogs.cpp profile/gift_card_box.cpp
  profile/profile_tab.cpp)
