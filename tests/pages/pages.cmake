# The route pages: the home page's check, its frame and navigation (over a
# controller with a scripted engine, as the controller's tests build it), the
# check end to end against the panel and engine stand-ins, and the home page's
# screenshots (build/screenshots).
tw_add_test(tw_pages_test GUI
  SOURCES home/home_check_test.cpp home/home_check_standin_test.cpp home/home_page_test.cpp
          live_theme_test.cpp
          ../controller/controller_fixture.cpp
          ../clash/clash_test_support.cpp ../panel/panel_standin_fixture.cpp
  DEPS tw_test_screens tw_pages tw_tabs tw_controller tw_manager tw_l10n_gui Qt6::Network QCoro6::Core Qt6::Test)
add_dependencies(tw_pages_test tw_engine_standin panel_standin)
