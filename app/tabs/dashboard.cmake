# The dashboard: the first page of the home frame with its cards (connect
# button, subscription card, server selector, quick controls, banners,
# notices, campus-network mode) and their rules. Its logic (the rules, the
# dashboard's and campus mode's controllers, the connect button's request)
# is a library without Qt Widgets, tested without a window.
tw_add_library(tw_dashboard_logic
  SOURCES dashboard/dashboard_rules.cpp dashboard/dashboard_controller.cpp
          dashboard/campus_controller.cpp dashboard/connect_request.cpp
  DEPS tw_account_logic tw_controller tw_providers tw_panel tw_system tw_log tw_models tw_l10n tw_common
       Qt6::Gui Qt6::Core QCoro6::Core)

list(APPEND TW_TABS_SOURCES
     dashboard/dashboard_support.cpp dashboard/start_button.cpp
     dashboard/subscription_card.cpp dashboard/server_selector.cpp dashboard/quick_controls.cpp
     dashboard/campus_card.cpp dashboard/banner_carousel.cpp
     dashboard/notice_dialog.cpp dashboard/dashboard_tab.cpp dashboard/picture_beneath.cpp)
list(APPEND TW_TABS_DEPS tw_dashboard_logic)
