# The plan pages: their rules as tables, and the store and the detail page
# offscreen against the panel stand-in (signed in as the demo account), with
# screenshots (build/screenshots/plans_*.png).
tw_add_test(tw_plan_rules_test GUI
  SOURCES plan_rules_test.cpp
  DEPS tw_pages Qt6::Test)

tw_add_test(tw_plans_test GUI
  SOURCES ../../panel/panel_standin_fixture.cpp plans_fixture.cpp plans_tab_test.cpp
          plan_detail_test.cpp plans_screens_test.cpp
  DEPS tw_test_screens tw_tabs tw_pages tw_l10n_gui tw_panel tw_providers Qt6::Network Qt6::Test)
target_include_directories(tw_plans_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/panel)
add_dependencies(tw_plans_test panel_standin)
