# Tests of the helper service. They build on Linux and in the Windows
# cross-build (run there under wine).
tw_add_test(service_unit_test PLAIN
  SOURCES start_params_test.cpp log_ring_test.cpp hub_test.cpp platform_pure_test.cpp
  DEPS tw_service_hub)
