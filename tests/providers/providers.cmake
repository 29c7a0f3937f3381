# The application state: notifiers, derived states and families on their
# own; start-up loading, the persister, engine parameters and the update
# loop; the account states against the panel stand-in and the update loop
# against the engine stand-in.
tw_add_test(tw_providers_test
  SOURCES providers_notifiers_test.cpp providers_derived_test.cpp
  DEPS tw_providers)
tw_add_test(tw_providers_services_test
  SOURCES providers_startup_test.cpp providers_persister_test.cpp providers_update_loop_test.cpp
  DEPS tw_providers_services Qt6::Test)
tw_add_test(tw_providers_standin_test
  SOURCES providers_account_test.cpp providers_engine_test.cpp ../panel/panel_standin_fixture.cpp
  DEPS tw_providers_services Qt6::Network Qt6::Test
  TIMEOUT 180)
add_dependencies(tw_providers_standin_test panel_standin tw_engine_standin)
