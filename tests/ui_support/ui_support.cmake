tw_add_test(tw_ui_support_test GUI NO_KIT
  SOURCES style_helpers_test.cpp theme_scheme_test.cpp os_appearance_test.cpp render_test.cpp
          picker_test.cpp system_file_dialogs_test.cpp navigation_test.cpp update_rule_test.cpp
  DEPS tw_ui_core tw_ui_window tw_common tw_system QCoro6::Core Qt6::Test)
