tw_add_test(tw_models_test
  SOURCES record_test.cpp
          config_test.cpp config_clash_test.cpp config_profile_test.cpp
          runtime_core_test.cpp runtime_records_test.cpp runtime_traffic_log_test.cpp
          runtime_filters_test.cpp runtime_state_test.cpp runtime_params_test.cpp
          panel_records_test.cpp panel_shop_test.cpp
  DEPS tw_models)
