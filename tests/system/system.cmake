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
