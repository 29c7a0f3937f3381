# The hot keys: the key table and the request checks everywhere; the
# RegisterHotKey back end under wine (Windows cross-build); the X11 key grab
# on an X server of its own (Linux, tests/support/with-xvfb.sh).
set(_tw_hotkey_tests hot_keys_test.cpp)
if(WIN32)
  list(APPEND _tw_hotkey_tests hot_keys_win_test.cpp)
endif()
# Under wine the hot keys are the whole desktop's: tests that register the
# same chord must not run at the same time.
tw_add_test(tw_platform_hotkeys_test PLAIN SOURCES ${_tw_hotkey_tests} DEPS tw_platform_hotkeys
  LOCK desktop_hot_keys)

if(NOT WIN32)
  pkg_check_modules(TW_XCB_XTEST REQUIRED IMPORTED_TARGET xcb xcb-xtest)
  add_executable(tw_platform_hotkeys_x11_test ${CMAKE_CURRENT_LIST_DIR}/hot_keys_x11_test.cpp)
  tw_warnings(tw_platform_hotkeys_x11_test)
  target_link_libraries(tw_platform_hotkeys_x11_test PRIVATE tw_platform_hotkeys
    PkgConfig::TW_XCB_XTEST GTest::gtest GTest::gtest_main)
  add_test(NAME tw_platform_hotkeys_x11_test
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/support/with-xvfb.sh
            $<TARGET_FILE:tw_platform_hotkeys_x11_test>)
  set_tests_properties(tw_platform_hotkeys_x11_test PROPERTIES TIMEOUT 120)
endif()
