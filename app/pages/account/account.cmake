# The account pages' logic: field rules, the remembered sign-in and the four
# page controllers. No Qt Widgets: their tests run without a window.
tw_add_library(tw_account_logic
  SOURCES account_rules.cpp account_services.cpp login_controller.cpp register_controller.cpp
          reset_password_controller.cpp change_password_controller.cpp
  DEPS tw_app_includes tw_controller tw_panel tw_system tw_models tw_l10n tw_common Qt6::Core
       QCoro6::Core)

# The shared form pieces and the four pages (Qt Widgets).
tw_add_library(tw_account_pages
  SOURCES shared/account_field.cpp shared/password_field.cpp shared/form_validator.cpp
          shared/account_page_frame.cpp shared/busy_button.cpp sign_in_pieces.cpp
          login_menus.cpp login_page.cpp register_page.cpp reset_password_page.cpp
          change_password_page.cpp account_routes.cpp
  DEPS tw_account_logic tw_shell tw_widgets tw_ui_core tw_providers tw_panel tw_l10n tw_common
       Qt6::Widgets QCoro6::Core)
# The background picture of the wide sign-in layout (our own).
qt_add_resources(tw_account_pages tw_account_assets PREFIX /account
  BASE ${CMAKE_CURRENT_LIST_DIR}/assets FILES ${CMAKE_CURRENT_LIST_DIR}/assets/images/bgm.jpg)
