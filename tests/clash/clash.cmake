# The engine link: unit tests over a fake transport, and integration tests of
# the real transport against the engine stand-in (tools/engine_standin).
tw_add_test(tw_clash_test
  SOURCES line_splitter_test.cpp handler_test.cpp core_test.cpp connections_reader_test.cpp
          clash_test_support.cpp
  DEPS tw_clash Qt6::Test)
tw_add_test(tw_clash_link_test
  SOURCES link_test.cpp clash_test_support.cpp
  DEPS tw_clash Qt6::Test
  TIMEOUT 180)
add_dependencies(tw_clash_link_test tw_engine_standin)
tw_add_test(tw_engine_standin_test PLAIN
  SOURCES standin_test.cpp
  DEPS tw_engine_standin_lib)
# A subscription as public ones are written (anchors and merge keys, flow maps,
# providers, Han and emoji names); the controller's import test reads it too.
target_compile_definitions(tw_engine_standin_test PRIVATE
  TW_SUBSCRIPTION_FIXTURE="${CMAKE_CURRENT_LIST_DIR}/data/subscription_with_anchors.yaml")
