# The in-process engine path against the stand-in engine library
# (tools/engine_standin_library): ports, the loader and handler, the "vpn"
# channel and the second entry point, in this process and as the
# command-line mode of a small program that stands in for the app's main.
tw_add_test(tw_inproc_test
  SOURCES port_test.cpp clash_lib_handler_test.cpp vpn_test.cpp service_entry_test.cpp
          inproc_test_support.cpp ../clash/clash_test_support.cpp
  DEPS tw_inproc Qt6::Test)
target_include_directories(tw_inproc_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../clash)
add_dependencies(tw_inproc_test tw_engine_standin_library tw_engine_standin_library_bare)

add_executable(tw_engine_host_probe ${CMAKE_CURRENT_LIST_DIR}/engine_host_probe.cpp)
target_link_libraries(tw_engine_host_probe PRIVATE tw_inproc)
tw_warnings(tw_engine_host_probe)

tw_add_test(tw_inproc_probe_test
  SOURCES engine_host_probe_test.cpp inproc_test_support.cpp
  DEPS tw_inproc
  TIMEOUT 180)
add_dependencies(tw_inproc_probe_test tw_engine_host_probe tw_engine_standin_library)

# Its own process: nothing else in it may load the library.
tw_add_test(tw_inproc_normal_path_test
  SOURCES normal_path_test.cpp
  DEPS tw_inproc tw_clash ${CMAKE_DL_LIBS})
add_dependencies(tw_inproc_normal_path_test tw_engine_standin tw_engine_standin_library)
