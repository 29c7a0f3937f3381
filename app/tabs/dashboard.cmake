# The dashboard: the first page of the home frame with its cards (connect
# button, subscription card, server selector, quick controls, banners,
# notices, campus-network mode) and their rules.
list(APPEND TW_TABS_SOURCES
     dashboard/dashboard_rules.cpp dashboard/dashboard_support.cpp dashboard/start_button.cpp
     dashboard/subscription_card.cpp dashboard/server_selector.cpp dashboard/quick_controls.cpp
     dashboard/campus_controller.cpp dashboard/campus_card.cpp dashboard/banner_carousel.cpp
     dashboard/notice_dialog.cpp dashboard/dashboard_tab.cpp dashboard/picture_beneath.cpp)
