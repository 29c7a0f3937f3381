tw_add_test(tw_models_core_test SOURCES runtime_core_test.cpp DEPS tw_models_core)
tw_add_test(tw_models_runtime_test
  SOURCES runtime_records_test.cpp runtime_traffic_log_test.cpp runtime_filters_test.cpp
          runtime_state_test.cpp runtime_params_test.cpp
  DEPS tw_models_runtime)
