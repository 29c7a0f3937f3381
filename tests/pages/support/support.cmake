# The account tab's and the support pages' rules, and their controllers
# against the panel stand-in (demo account) with a fake page clock.
tw_add_test(tw_support_logic_test
  SOURCES ../../panel/panel_standin_fixture.cpp ../account/account_fixture.cpp
          support_fixture.cpp support_rules_test.cpp support_controllers_test.cpp
  DEPS tw_support_logic tw_account_logic tw_panel tw_system Qt6::Network Qt6::Test)
target_include_directories(tw_support_logic_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/panel
                           ${PROJECT_SOURCE_DIR}/tests/pages/account)
add_dependencies(tw_support_logic_test panel_standin)

# The account tab and the pages offscreen: views, gating, dialogs, keys and names.
# The plans page is reached through a controller over a scripted engine.
tw_add_test(tw_support_pages_test GUI
  SOURCES ../../panel/panel_standin_fixture.cpp ../account/account_fixture.cpp
          ../../controller/controller_fixture.cpp ../../clash/clash_test_support.cpp
          support_fixture.cpp support_pages_fixture.cpp support_pages_test.cpp
  DEPS tw_test_screens tw_tabs tw_pages tw_controller tw_support_logic tw_l10n_gui tw_panel tw_system
       Qt6::Network Qt6::Test)
target_include_directories(tw_support_pages_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/panel
                           ${PROJECT_SOURCE_DIR}/tests/pages/account
                           ${PROJECT_SOURCE_DIR}/tests/controller)
add_dependencies(tw_support_pages_test panel_standin)

# The tab and the pages drawn in light, dark and Persian, wide and narrow
# (saved with TIDEWELL_SUPPORT_SCREENSHOTS).
tw_add_test(tw_support_screens_test GUI
  SOURCES ../../panel/panel_standin_fixture.cpp ../account/account_fixture.cpp
          support_fixture.cpp support_pages_fixture.cpp support_screens_test.cpp
  DEPS tw_test_screens tw_tabs tw_pages tw_support_logic tw_l10n_gui tw_panel tw_system Qt6::Network Qt6::Test)
target_include_directories(tw_support_screens_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/panel
                           ${PROJECT_SOURCE_DIR}/tests/pages/account)
add_dependencies(tw_support_screens_test panel_standin)
