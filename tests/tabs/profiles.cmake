# The profiles side: its rules as tables, and the profiles page, the sort
# sheet, the URL dialog, the edit page and its controller over a controller
# with the engine stand-in (validation, refusals, the save paths).
tw_add_test(tw_profiles_tab_test GUI
  SOURCES profiles_rules_test.cpp profiles_tab_test.cpp edit_profile_controller_test.cpp
          mixed_direction_test.cpp
          ../controller/controller_fixture.cpp
          ../clash/clash_test_support.cpp ../panel/panel_standin_fixture.cpp
  DEPS tw_tabs tw_pages tw_controller tw_l10n_gui Qt6::Network QCoro6::Core Qt6::Test)
add_dependencies(tw_profiles_tab_test tw_engine_standin panel_standin)
