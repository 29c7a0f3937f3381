tw_add_test(tw_models_test
  SOURCES record_test.cpp
          config_test.cpp config_clash_test.cpp config_profile_test.cpp
          runtime_core_test.cpp runtime_records_test.cpp runtime_traffic_log_test.cpp
          runtime_filters_test.cpp runtime_state_test.cpp runtime_params_test.cpp
          panel_records_test.cpp panel_shop_test.cpp
  DEPS tw_models)
target_compile_definitions(tw_models_test PRIVATE
  TIDEWELL_GEODATA_BASE_URL="${TIDEWELL_GEODATA_BASE_URL}")

# A release build without the geo-data base address refuses to configure.
add_test(NAME tw_release_build_needs_geodata_base
  COMMAND ${CMAKE_COMMAND} -S ${PROJECT_SOURCE_DIR} -B ${CMAKE_CURRENT_BINARY_DIR}/release-check
          -G Ninja -DCMAKE_BUILD_TYPE=Release -DTIDEWELL_GEODATA_BASE_URL=)
set_tests_properties(tw_release_build_needs_geodata_base PROPERTIES
  PASS_REGULAR_EXPRESSION "A release build needs TIDEWELL_GEODATA_BASE_URL" TIMEOUT 120)
