# The panel client against the panel stand-in (started from TIDEWELL_TEST_BIN_DIR).
tw_add_test(tw_panel_test
  SOURCES panel_standin_fixture.cpp panel_api_test.cpp panel_config_test.cpp panel_update_test.cpp
          panel_http_test.cpp subscribe_url_test.cpp
  DEPS tw_panel Qt6::Network PkgConfig::HTTPLIB)
add_dependencies(tw_panel_test panel_standin)
