# Tests of the helper service. They build on Linux and in the Windows
# cross-build (run there under wine).
tw_add_test(service_unit_test PLAIN
  SOURCES start_params_test.cpp log_ring_test.cpp hub_test.cpp http_head_test.cpp
          platform_pure_test.cpp worker_pool_test.cpp
  DEPS tw_service_hub)

# The fake engine and the fake app, installed together in bin/fake-install
# under the names the service looks for beside itself.
set(_tw_fake_install ${CMAKE_BINARY_DIR}/bin/fake-install)
add_executable(tw_fake_engine ${CMAKE_CURRENT_LIST_DIR}/fake_engine.cpp)
set_target_properties(tw_fake_engine PROPERTIES
  OUTPUT_NAME TidewellCore RUNTIME_OUTPUT_DIRECTORY ${_tw_fake_install})
target_link_libraries(tw_fake_engine PRIVATE Threads::Threads)
tw_warnings(tw_fake_engine)
add_executable(tw_fake_app ${CMAKE_CURRENT_LIST_DIR}/fake_app.cpp)
set_target_properties(tw_fake_app PROPERTIES
  OUTPUT_NAME Tidewell RUNTIME_OUTPUT_DIRECTORY ${_tw_fake_install})
target_link_libraries(tw_fake_app PRIVATE tw_service_hub tw_service_httplib Threads::Threads)
tw_warnings(tw_fake_app)
if(WIN32)
  target_link_options(tw_fake_engine PRIVATE -static)
endif()

tw_add_test(service_engine_test PLAIN
  SOURCES engine_process_test.cpp
  DEPS tw_service_hub)
add_dependencies(service_engine_test tw_fake_engine)

tw_add_test(service_http_test PLAIN
  SOURCES http_server_test.cpp
  DEPS tw_service_hub tw_service_httplib)
add_dependencies(service_http_test tw_fake_engine tw_fake_app)

# Runs alone: under wine, a hand start while the service manager starts a
# service of its own (as it does when another test first opens a window)
# was twice taken for that service, ending after 10 s with code 0 and no
# output.
if(WIN32)
  add_executable(service_entry_test ${CMAKE_CURRENT_LIST_DIR}/service_entry_test.cpp)
  tw_warnings(service_entry_test)
  target_link_libraries(service_entry_test PRIVATE tw_service_hub GTest::gtest GTest::gtest_main)
  add_dependencies(service_entry_test TidewellHelperService)
  gtest_discover_tests(service_entry_test
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)
endif()

# The service program itself, installed beside the fake engine and app.
add_custom_target(tw_fake_install_service
  COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:TidewellHelperService>
          ${_tw_fake_install}/
  DEPENDS TidewellHelperService tw_fake_engine tw_fake_app
  VERBATIM)
# Runs alone: it needs the fixed port, and under wine a loaded machine can make
# the service manager give up on a slow service start.
add_executable(service_program_test ${CMAKE_CURRENT_LIST_DIR}/service_program_test.cpp)
tw_warnings(service_program_test)
target_link_libraries(service_program_test PRIVATE tw_service_hub tw_service_httplib
                      GTest::gtest GTest::gtest_main)
add_dependencies(service_program_test tw_fake_install_service)
tw_is_sanitized_or_plain(service_program_test _tw_registered)
if(_tw_registered)
  gtest_discover_tests(service_program_test
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)
endif()
