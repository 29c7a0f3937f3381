tw_add_test(tw_models_config_test
  SOURCES config_test.cpp config_clash_test.cpp config_profile_test.cpp
  DEPS tw_models_config)
