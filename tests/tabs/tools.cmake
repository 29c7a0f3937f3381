# The tools page and its more list: the live lists' model on its own, and the
# pages over the app store and the real engine link against the engine
# stand-in (connections, close requests, geo data, engine errors).
tw_add_test(tw_tabs_tools_test GUI
  SOURCES tools/live_list_model_test.cpp tools/tools_pages_test.cpp tools/row_titles_test.cpp
          ../controller/controller_fixture.cpp ../clash/clash_test_support.cpp
          ../panel/panel_standin_fixture.cpp
  DEPS tw_tabs tw_controller tw_l10n_gui Qt6::Network QCoro6::Core Qt6::Test
  TIMEOUT 180)
add_dependencies(tw_tabs_tools_test tw_engine_standin panel_standin)
