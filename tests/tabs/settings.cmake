# The settings pages over a real store and controller (the engine stand-in
# behind the real ClashService), offscreen: the rows' checks, resets, the
# access code, the hot-key recorder fed both platforms' key codes, the
# update check and the links, what reaches the engine, one repaint per change.
tw_add_test(tw_settings_tabs_test GUI
  SOURCES settings/settings_rules_test.cpp settings/settings_pages_test.cpp
          settings/settings_dialogs_test.cpp settings/settings_engine_test.cpp
          settings/settings_fixture.cpp
          ../controller/controller_fixture.cpp ../clash/clash_test_support.cpp
          ../panel/panel_standin_fixture.cpp
  DEPS tw_test_screens tw_tabs tw_controller tw_manager tw_l10n_gui Qt6::Network QCoro6::Core Qt6::Test
  TIMEOUT 300)
target_include_directories(tw_settings_tabs_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/support
  ${CMAKE_SOURCE_DIR}/tests/controller)
add_dependencies(tw_settings_tabs_test tw_engine_standin panel_standin)

# Every settings page and dialog drawn in light, dark and Persian at 1280 and
# 400 px; saved as PNG with TIDEWELL_SETTINGS_SCREENSHOTS=<folder>.
tw_add_test(tw_settings_screens_test GUI
  SOURCES settings/settings_screens_test.cpp ../controller/controller_fixture.cpp
          ../clash/clash_test_support.cpp ../panel/panel_standin_fixture.cpp
  DEPS tw_test_screens tw_tabs tw_controller tw_l10n_gui Qt6::Network QCoro6::Core Qt6::Test
  TIMEOUT 300)
target_include_directories(tw_settings_screens_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/support
  ${CMAKE_SOURCE_DIR}/tests/controller)
add_dependencies(tw_settings_screens_test tw_engine_standin panel_standin)
add_test(NAME tw_settings_screens_xvfb
  COMMAND bash ${CMAKE_SOURCE_DIR}/tests/support/with-xvfb.sh
          env QT_QPA_PLATFORM=xcb TIDEWELL_SETTINGS_SCREENSHOTS=${CMAKE_BINARY_DIR}/screenshots
          $<TARGET_FILE:tw_settings_screens_test>)
set_tests_properties(tw_settings_screens_xvfb PROPERTIES TIMEOUT 300)

# A binding recorded from keys xdotool types fires through the X11 grab.
tw_add_test(tw_settings_hotkey_x11_test GUI
  SOURCES settings/hot_key_xvfb_test.cpp settings/settings_fixture.cpp
          ../controller/controller_fixture.cpp ../clash/clash_test_support.cpp
          ../panel/panel_standin_fixture.cpp
  DEPS tw_tabs tw_controller tw_l10n_gui Qt6::Network QCoro6::Core Qt6::Test)
target_include_directories(tw_settings_hotkey_x11_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/support
  ${CMAKE_SOURCE_DIR}/tests/controller)
add_dependencies(tw_settings_hotkey_x11_test tw_engine_standin panel_standin)
if(NOT WIN32)
  add_test(NAME tw_settings_hotkey_xvfb
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/support/with-xvfb.sh
            env QT_QPA_PLATFORM=xcb $<TARGET_FILE:tw_settings_hotkey_x11_test>)
  set_tests_properties(tw_settings_hotkey_xvfb PROPERTIES TIMEOUT 120)
endif()
