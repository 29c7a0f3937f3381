# The profiles side: the profiles page and its cards, sync and export, the
# sort sheet, adding and editing a profile. Its logic (the rules, the
# profiles page's controller) is a library without Qt Widgets, tested
# without a window.
tw_add_library(tw_profiles_tab_logic
  SOURCES profiles/profile_rules.cpp profiles/profiles_controller.cpp
  DEPS tw_account_logic tw_controller tw_providers tw_log tw_models tw_l10n tw_common
       Qt6::Core QCoro6::Core)

list(APPEND TW_TABS_SOURCES
     profiles/profile_item.cpp profiles/profiles_sort_sheet.cpp
     profiles/add_profile.cpp profiles/edit_profile_controller.cpp profiles/edit_profile.cpp
     profiles/profiles_tab.cpp)
list(APPEND TW_TABS_DEPS tw_profiles_tab_logic)
