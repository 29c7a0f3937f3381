# The app's log line: the "[Client] " prefix, paced printing and the in-app
# log's feed, and the one way to start work nobody awaits (its failure is
# logged). Qt Core and QCoro; the process-wide registry of common makes its
# one instance reachable.
tw_add_library(tw_log
  SOURCES common_print.cpp spawn_logged.cpp
  DEPS Qt6::Core QCoro6::Core
  PRIVATE_DEPS tw_common)
