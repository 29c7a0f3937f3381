# The account pages: sign-in, registration, password reset and change.
# Their logic (field rules, the remembered sign-in, the four page controllers)
# is a library of its own without Qt Widgets, tested without a window.
tw_add_library(tw_account_logic
  SOURCES account/account_rules.cpp account/account_services.cpp account/login_controller.cpp
          account/register_controller.cpp account/reset_password_controller.cpp
          account/change_password_controller.cpp
  DEPS tw_controller tw_panel tw_system tw_log tw_models tw_l10n tw_common Qt6::Core
       QCoro6::Core)

list(APPEND TW_PAGES_SOURCES
  account/shared/account_field.cpp account/shared/password_field.cpp
  account/shared/form_validator.cpp account/shared/account_page_frame.cpp
  account/sign_in_pieces.cpp account/sign_in_picture.cpp account/picture_once.cpp
  account/login_menus.cpp
  account/login_page.cpp account/register_page.cpp account/reset_password_page.cpp
  account/change_password_page.cpp)
list(APPEND TW_PAGES_DEPS tw_account_logic Qt6::Concurrent)
# The background picture of the wide sign-in layout (our own).
list(APPEND TW_PAGES_ASSETS account/assets/images/bgm.jpg)
