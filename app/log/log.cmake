# The app's log line: the "[Client] " prefix, paced printing and the in-app
# log's feed. Qt Core only; the process-wide registry of common makes its one
# instance reachable.
tw_add_library(tw_log
  SOURCES common_print.cpp
  DEPS Qt6::Core
  PRIVATE_DEPS tw_common)
