# The support pages' rules and their controllers against the panel stand-in
# (demo account) with a fake page clock.
tw_add_test(tw_support_logic_test
  SOURCES ../../panel/panel_standin_fixture.cpp ../account/account_fixture.cpp
          support_fixture.cpp support_rules_test.cpp support_controllers_test.cpp
  DEPS tw_support_logic tw_account_logic tw_panel tw_system Qt6::Network Qt6::Test)
target_include_directories(tw_support_logic_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/panel
                           ${PROJECT_SOURCE_DIR}/tests/pages/account)
add_dependencies(tw_support_logic_test panel_standin)

# The pages offscreen: views, dialogs, keys and names.
tw_add_test(tw_support_pages_test GUI
  SOURCES ../../panel/panel_standin_fixture.cpp ../account/account_fixture.cpp
          support_fixture.cpp support_pages_fixture.cpp support_pages_test.cpp
  DEPS tw_test_screens tw_pages tw_support_logic tw_l10n_gui tw_panel tw_system
       Qt6::Network Qt6::Test)
target_include_directories(tw_support_pages_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/panel
                           ${PROJECT_SOURCE_DIR}/tests/pages/account)
add_dependencies(tw_support_pages_test panel_standin)

# The pages and the account tab (tabs/account/) drawn in light, dark and
# Persian, wide and narrow (saved with TIDEWELL_SUPPORT_SCREENSHOTS).
tw_add_test(tw_support_screens_test GUI
  SOURCES ../../panel/panel_standin_fixture.cpp ../account/account_fixture.cpp
          support_fixture.cpp support_pages_fixture.cpp support_screens_test.cpp
  DEPS tw_test_screens tw_tabs tw_pages tw_support_logic tw_l10n_gui tw_panel tw_system Qt6::Network Qt6::Test)
target_include_directories(tw_support_screens_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/panel
                           ${PROJECT_SOURCE_DIR}/tests/pages/account)
add_dependencies(tw_support_screens_test panel_standin)
