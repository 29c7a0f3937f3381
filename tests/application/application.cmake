# The app's start-up order, exit sequence, periodic tasks and the
# system-proxy manager, offscreen with stand-ins.
tw_add_test(tw_application_test GUI
  SOURCES application_test.cpp
  DEPS tw_application Qt6::Test)
target_include_directories(tw_application_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
