# The account pages' controllers against the panel stand-in, a temporary
# preferences file, an in-memory credential store and a fake clock.
tw_add_test(tw_account_logic_test
  SOURCES ../../panel/panel_standin_fixture.cpp account_fixture.cpp
          account_rules_test.cpp login_controller_test.cpp register_controller_test.cpp
          password_controllers_test.cpp
  DEPS tw_account_logic tw_panel tw_system Qt6::Network Qt6::Test)
target_include_directories(tw_account_logic_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/panel)
add_dependencies(tw_account_logic_test panel_standin)
# The remembered sign-in against the system keychain, in a private session
# with a throw-away keyring.
add_test(NAME tw_account_keychain_integration
  COMMAND ${PROJECT_SOURCE_DIR}/tests/system/run_with_keyring.sh $<TARGET_FILE:tw_account_logic_test>
          --gtest_filter=LoginControllerTest.TheRememberedPasswordGoesToTheSystemKeychain)
set_tests_properties(tw_account_keychain_integration PROPERTIES
  LABELS integration TIMEOUT 60 SKIP_RETURN_CODE 77
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TIDEWELL_TEST_BIN_DIR=${CMAKE_BINARY_DIR}/bin")

# The pages offscreen: layouts, faces, menus, keyboard and names.
tw_add_test(tw_account_pages_test GUI
  SOURCES ../../panel/panel_standin_fixture.cpp account_fixture.cpp account_pages_test.cpp
  DEPS tw_pages tw_panel tw_system Qt6::Network Qt6::Test)
target_include_directories(tw_account_pages_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/panel)
add_dependencies(tw_account_pages_test panel_standin)

# The pages drawn in light, dark and Persian (saved with TIDEWELL_ACCOUNT_SCREENSHOTS).
tw_add_test(tw_account_screens_test GUI
  SOURCES ../../panel/panel_standin_fixture.cpp account_fixture.cpp account_screens_test.cpp
  DEPS tw_test_screens tw_pages tw_l10n_gui tw_panel tw_system Qt6::Network Qt6::Test)
target_include_directories(tw_account_screens_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/panel)
add_dependencies(tw_account_screens_test panel_standin)
