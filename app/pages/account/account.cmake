# The account pages' logic: field rules, the remembered sign-in and the four
# page controllers. No Qt Widgets: their tests run without a window.
tw_add_library(tw_account_logic
  SOURCES account_rules.cpp account_services.cpp login_controller.cpp register_controller.cpp
          reset_password_controller.cpp change_password_controller.cpp
  DEPS tw_app_includes tw_controller tw_panel tw_system tw_models tw_l10n tw_common Qt6::Core
       QCoro6::Core)
