# The reactive mechanism on its own: holders, derived values, families,
# batches, queued delivery and listener lifetimes.
tw_add_test(tw_reactive_test
  SOURCES reactive_state_test.cpp reactive_computed_test.cpp reactive_lifetime_test.cpp
  DEPS tw_reactive tw_log tw_common)
