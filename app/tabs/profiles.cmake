# The profiles side: the profiles page and its cards, sync and export, the
# sort sheet, adding and editing a profile.
list(APPEND TW_TABS_SOURCES
     profiles/profile_rules.cpp profiles/profile_item.cpp profiles/profiles_sort_sheet.cpp
     profiles/add_profile.cpp profiles/edit_profile_controller.cpp profiles/edit_profile.cpp
     profiles/profiles_tab.cpp)
