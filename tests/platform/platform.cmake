# Tests of the Qt-free platform layer; they also run under wine in the
# Windows cross-build. The probe is a second process for the lock and the
# loopback-owner tests.
add_executable(tw_platform_probe ${CMAKE_CURRENT_LIST_DIR}/platform_probe.cpp)
target_link_libraries(tw_platform_probe PRIVATE tw_platform)
tw_warnings(tw_platform_probe)

set(_tw_platform_tests windows_commands_test.cpp process_test.cpp system_proxy_test.cpp
                       memory_ahead_test.cpp loader_tables_test.cpp side_thread_test.cpp)
if(WIN32)
  list(APPEND _tw_platform_tests service_install_win_test.cpp)
endif()
# The proxy tests write the user's Internet Settings: one at a time.
tw_add_test(tw_platform_test PLAIN SOURCES ${_tw_platform_tests} DEPS tw_platform
            LOCK user-registry)
add_dependencies(tw_platform_test tw_platform_probe)
