# The application controller. tw_controller_test: its pure pieces and the
# proxy order over a scripted transport; tw_controller_standin_test: every
# operation against the engine stand-in (TidewellCore, started as the link's
# child) and the panel stand-in's subscription route.
set(_controller_support
  controller_fixture.cpp ../clash/clash_test_support.cpp ../panel/panel_standin_fixture.cpp)
tw_add_test(tw_controller_test
  SOURCES controller_guard_test.cpp controller_sorter_test.cpp settings_save_test.cpp
          ${_controller_support}
  DEPS tw_controller Qt6::Network Qt6::Test)
tw_add_test(tw_controller_standin_test
  SOURCES controller_init_test.cpp controller_apply_test.cpp controller_profiles_test.cpp
          controller_run_test.cpp controller_proxies_test.cpp controller_start_refused_test.cpp
          ${_controller_support}
  DEPS tw_controller Qt6::Network Qt6::Test
  TIMEOUT 180)
add_dependencies(tw_controller_test tw_engine_standin panel_standin)
add_dependencies(tw_controller_standin_test tw_engine_standin panel_standin)
target_compile_definitions(tw_controller_standin_test PRIVATE
  TW_SUBSCRIPTION_FIXTURE="${PROJECT_SOURCE_DIR}/tests/clash/data/subscription_with_anchors.yaml")
