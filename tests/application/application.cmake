# The app's start-up order, exit sequence, periodic tasks and the
# system-proxy manager, offscreen with stand-ins.
tw_add_test(tw_application_test GUI
  SOURCES application_test.cpp
  DEPS tw_application Qt6::Test)
target_include_directories(tw_application_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)

# The route registry over a controller harness: every route and tab gets its
# screen, and what the registered views share.
tw_add_test(tw_route_registry_test GUI
  SOURCES route_registry_test.cpp ../controller/controller_fixture.cpp
          ../clash/clash_test_support.cpp ../panel/panel_standin_fixture.cpp
  DEPS tw_application Qt6::Network Qt6::Test)
target_include_directories(tw_route_registry_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/support
                           ${CMAKE_SOURCE_DIR}/tests/controller)

# The update offer through the window's parts: one dialog per offer.
tw_add_test(tw_update_offer_test GUI
  SOURCES update_offer_test.cpp
  DEPS tw_application Qt6::Test)
target_include_directories(tw_update_offer_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)

# The real app on Xvfb with a tray host, a private session bus with the
# desktop's settings and a keyring, and the engine stand-in.
add_test(NAME tw_app_xvfb
  COMMAND bash ${CMAKE_SOURCE_DIR}/tests/support/with-xvfb.sh --tray --keyring
          bash ${CMAKE_CURRENT_LIST_DIR}/app_xvfb_test.sh ${CMAKE_BINARY_DIR}/bin)
set_tests_properties(tw_app_xvfb PROPERTIES TIMEOUT 120)

# The app's executable in its engine-hosting mode: its own root makes what the
# mode reaches, and with no main instance to link to it ends at once.
add_test(NAME tw_engine_host_mode
  COMMAND env QT_QPA_PLATFORM=offscreen HOME=${CMAKE_BINARY_DIR}/engine-host-home
          XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/engine-host-home/config
          XDG_DATA_HOME=${CMAKE_BINARY_DIR}/engine-host-home/data
          ${CMAKE_BINARY_DIR}/bin/Tidewell --engine-host)
set_tests_properties(tw_engine_host_mode PROPERTIES TIMEOUT 60
  PASS_REGULAR_EXPRESSION "no main instance is registered")

# A message card in the window, shown through the message manager; the Xvfb
# run also saves it as <build>/screenshots/message-card.png.
tw_add_test(tw_message_screen_test GUI
  SOURCES message_screen_test.cpp
  DEPS tw_manager tw_shell Qt6::Test)
add_test(NAME tw_message_screen_xvfb
  COMMAND bash ${CMAKE_SOURCE_DIR}/tests/support/with-xvfb.sh
          env QT_QPA_PLATFORM=xcb TIDEWELL_SCREENSHOTS=${CMAKE_BINARY_DIR}/screenshots
          $<TARGET_FILE:tw_message_screen_test>)
set_tests_properties(tw_message_screen_xvfb PROPERTIES TIMEOUT 120)

# The first window before the controller's start-up: shown at once, the
# system hooks after its first frame, early clicks harmless; the real
# controller against the engine stand-in.
tw_add_test(tw_first_window_test GUI
  SOURCES first_window_test.cpp ../controller/controller_fixture.cpp
          ../clash/clash_test_support.cpp ../panel/panel_standin_fixture.cpp
  DEPS tw_application Qt6::Network Qt6::Test
  TIMEOUT 120)
target_include_directories(tw_first_window_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/support
                           ${CMAKE_SOURCE_DIR}/tests/controller)
add_dependencies(tw_first_window_test tw_engine_standin panel_standin)

# The engine manager as the application wires it, over a controller harness
# and the engine stand-in.
tw_add_test(tw_engine_manager_test GUI
  SOURCES engine_manager_test.cpp ../controller/controller_fixture.cpp
          ../clash/clash_test_support.cpp ../panel/panel_standin_fixture.cpp
  DEPS tw_manager tw_controller Qt6::Network Qt6::Test
  TIMEOUT 120)
target_include_directories(tw_engine_manager_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/support
                           ${CMAKE_SOURCE_DIR}/tests/controller)
add_dependencies(tw_engine_manager_test tw_engine_standin panel_standin)
