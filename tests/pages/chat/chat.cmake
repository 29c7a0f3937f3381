# The chat pages: their rules and controllers over a fake web view and clock.
tw_add_test(tw_chat_logic_test GUI NO_KIT
  SOURCES chat_rules_test.cpp chat_controllers_test.cpp
  DEPS tw_chat_logic Qt6::Widgets Qt6::Test)
target_include_directories(tw_chat_logic_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)

# The pages offscreen over fake web views (the Crisp page's id from the panel
# stand-in's configuration).
tw_add_test(tw_chat_pages_test GUI
  SOURCES ../../panel/panel_standin_fixture.cpp chat_pages_test.cpp
  DEPS tw_pages tw_panel Qt6::Network Qt6::Test)
target_include_directories(tw_chat_pages_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/panel)
add_dependencies(tw_chat_pages_test panel_standin)

# The real web engine offscreen against the stand-in's provider pages: slow,
# so few, labelled "webengine". One browser at a time: several starting
# together on a busy machine have failed to load their page.
tw_add_test(tw_chat_webengine_test NO_MAIN LABELS webengine TIMEOUT 300 LOCK webengine
  SOURCES ../../panel/panel_standin_fixture.cpp chat_webengine_test.cpp
  DEPS tw_chat_logic tw_panel Qt6::Widgets Qt6::WebEngineWidgets Qt6::Network Qt6::Test)
target_include_directories(tw_chat_webengine_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/panel
                           ${PROJECT_SOURCE_DIR}/tests/support)
add_dependencies(tw_chat_webengine_test panel_standin tw_chat_webengine)

# The runtime check, one program per forced failure: the plugin missing, the
# engine's helper program missing, the helper ending at once, root with the
# engine's sandbox on (skipped for other users); and the engine that works.
add_executable(tw_chat_runtime_check_test chat_runtime_check_test.cpp)
target_link_libraries(tw_chat_runtime_check_test PRIVATE tw_chat_logic Qt6::Widgets
                      GTest::gtest)
target_include_directories(tw_chat_runtime_check_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
tw_warnings(tw_chat_runtime_check_test)
add_dependencies(tw_chat_runtime_check_test tw_chat_webengine)
foreach(_tw_case
    "works|yes|"
    "plugin_missing|no|TIDEWELL_CHAT_PLUGIN=${CMAKE_BINARY_DIR}/bin/no-such-plugin.so"
    "helper_missing|no|QTWEBENGINEPROCESS_PATH=${CMAKE_BINARY_DIR}/bin/no-such-helper"
    "helper_exits|no|QTWEBENGINEPROCESS_PATH=/bin/false"
    "root_with_sandbox|root|")
  string(REPLACE "|" ";" _tw_parts "${_tw_case}")
  list(GET _tw_parts 0 _tw_name)
  list(GET _tw_parts 1 _tw_expect)
  list(GET _tw_parts 2 _tw_env)
  add_test(NAME tw_chat_runtime_check_${_tw_name} COMMAND tw_chat_runtime_check_test)
  set(_tw_envs "QT_QPA_PLATFORM=offscreen" "TIDEWELL_TEST_BIN_DIR=${CMAKE_BINARY_DIR}/bin"
               "TIDEWELL_EXPECT_RUNTIME=${_tw_expect}")
  if(_tw_env)
    list(APPEND _tw_envs "${_tw_env}")
  endif()
  set_tests_properties(tw_chat_runtime_check_${_tw_name} PROPERTIES
    LABELS webengine TIMEOUT 120 RESOURCE_LOCK webengine ENVIRONMENT "${_tw_envs}")
endforeach()

# The first chat page of fresh starts of the real app on Xvfb: it opens, the
# window keeps the focus and draws, Esc leaves. Three starts here (25 s alone,
# about a minute beside the other tests); ten by hand, about 75 s:
# tests/support/with-xvfb.sh bash tests/pages/chat/chat_first_page_xvfb_test.sh
# build/bin 10
add_test(NAME tw_chat_first_page_xvfb
  COMMAND bash ${CMAKE_SOURCE_DIR}/tests/support/with-xvfb.sh
          bash ${CMAKE_CURRENT_LIST_DIR}/chat_first_page_xvfb_test.sh ${CMAKE_BINARY_DIR}/bin 3)
set_tests_properties(tw_chat_first_page_xvfb PROPERTIES
  LABELS webengine TIMEOUT 300 RESOURCE_LOCK webengine)

# The pages drawn in light, dark and Persian; the Xvfb run saves them as
# <build>/screenshots/chat-*.png.
tw_add_test(tw_chat_screens_test GUI
  SOURCES chat_screens_test.cpp
  DEPS tw_test_screens tw_pages tw_l10n_gui Qt6::Test)
target_include_directories(tw_chat_screens_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
add_test(NAME tw_chat_screens_xvfb
  COMMAND bash ${CMAKE_SOURCE_DIR}/tests/support/with-xvfb.sh
          env QT_QPA_PLATFORM=xcb TIDEWELL_SCREENSHOTS=${CMAKE_BINARY_DIR}/screenshots
          $<TARGET_FILE:tw_chat_screens_test>)
set_tests_properties(tw_chat_screens_xvfb PROPERTIES TIMEOUT 120)
