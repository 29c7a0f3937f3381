# Helpers with no window: bounded collections, timers, async steps, formatting.
tw_add_library(tw_common_util
  SOURCES num_ext.cpp
  DEPS tw_app_includes)
