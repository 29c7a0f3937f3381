# The proxies view: the tab, card and delay-test rules as tables, and the
# view against the engine stand-in (groups, cards, choosing, tests).
tw_add_test(tw_proxies_tab_test GUI
  SOURCES proxies_rules_test.cpp proxies_tab_test.cpp screenshots_test.cpp ../controller/controller_fixture.cpp
          ../clash/clash_test_support.cpp ../panel/panel_standin_fixture.cpp
  DEPS tw_test_screens tw_tabs tw_pages tw_controller tw_l10n_gui Qt6::Network QCoro6::Core Qt6::Test)
add_dependencies(tw_proxies_tab_test tw_engine_standin panel_standin)
