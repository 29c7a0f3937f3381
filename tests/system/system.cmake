# Tests of system integration: paths, preferences, lock, requests, Windows
# operations (through a fake command runner), HTTP settings, the system proxy,
# network interfaces and pinyin. The lock probe is the second process of the lock test.
add_executable(tw_system_lock_probe ${CMAKE_CURRENT_LIST_DIR}/system_lock_probe.cpp)
target_link_libraries(tw_system_lock_probe PRIVATE tw_system)
tw_warnings(tw_system_lock_probe)

tw_add_test(tw_system_test
  SOURCES system_paths_test.cpp system_http_test.cpp system_request_test.cpp
          system_windows_test.cpp system_proxy_test.cpp system_proxy_marker_test.cpp system_text_network_test.cpp
          system_spawn_test.cpp system_environment.cpp
  DEPS tw_system PkgConfig::HTTPLIB)
add_dependencies(tw_system_test tw_system_lock_probe)

# Every kind of file the app writes on a disk that refuses the bytes for real:
# run inside a private mount namespace with a small tmpfs (as root; skipped
# elsewhere, with the reason). Not discovered: it runs only so.
add_executable(tw_full_disk_test ${CMAKE_CURRENT_LIST_DIR}/full_disk_test.cpp)
tw_warnings(tw_full_disk_test)
target_link_libraries(tw_full_disk_test PRIVATE tw_system Qt6::Test GTest::gtest tw_test_main)
add_test(NAME tw_full_disk
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/run_on_small_disk.sh $<TARGET_FILE:tw_full_disk_test>)
set_tests_properties(tw_full_disk PROPERTIES TIMEOUT 60 SKIP_RETURN_CODE 77
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
