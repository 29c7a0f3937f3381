# The harness's pieces and the stand-in's load hooks.
tw_add_test(tw_bench_test
  SOURCES bench_support_test.cpp harness_test.cpp standin_load_test.cpp
  DEPS tw_bench_harness tw_bench_support tw_engine_standin_lib)

# Each benchmark run once through tw_bench with tiny counts, and the stand-in's
# load hooks over the real link. The chat benchmark starts the web engine: one
# browser at a time, as for the chat pages' engine tests.
tw_add_test(tw_bench_smoke_test
  SOURCES bench_smoke_test.cpp standin_load_link_test.cpp ../clash/clash_test_support.cpp
  DEPS tw_bench_harness tw_bench_engine Qt6::Test
  TIMEOUT 300 LOCK webengine)
add_dependencies(tw_bench_smoke_test tw_bench bench_load bench_engine bench_echo bench_bare_window
                 bench_live_pages tw_engine_standin)
