# The account pages' logic: field rules, the remembered sign-in and the four
# page controllers. No Qt Widgets: their tests run without a window.
tw_add_library(tw_account_logic
  SOURCES account/account_rules.cpp account/account_services.cpp account/login_controller.cpp
          account/register_controller.cpp account/reset_password_controller.cpp
          account/change_password_controller.cpp
  DEPS tw_controller tw_panel tw_system tw_log tw_models tw_l10n tw_common Qt6::Core
       QCoro6::Core)

# The shared form pieces and the four pages (Qt Widgets).
tw_add_library(tw_account_pages
  SOURCES account/shared/account_field.cpp account/shared/password_field.cpp
          account/shared/form_validator.cpp account/shared/account_page_frame.cpp
          account/shared/busy_button.cpp account/sign_in_pieces.cpp account/login_menus.cpp
          account/login_page.cpp account/register_page.cpp account/reset_password_page.cpp
          account/change_password_page.cpp
  DEPS tw_account_logic tw_widgets tw_ui_core tw_providers tw_panel tw_l10n tw_common
       Qt6::Widgets QCoro6::Core)
# The background picture of the wide sign-in layout (our own).
qt_add_resources(tw_account_pages tw_account_assets PREFIX /account
  BASE ${CMAKE_CURRENT_LIST_DIR}/account/assets
  FILES ${CMAKE_CURRENT_LIST_DIR}/account/assets/images/bgm.jpg)
