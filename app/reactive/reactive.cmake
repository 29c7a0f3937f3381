# The app's reactive state mechanism: value holders, derived values, keyed
# families, batched and queued delivery. Qt Core only.
tw_add_library(tw_reactive
  SOURCES ui_thread.cpp context.cpp node.cpp subscription.cpp dependencies.cpp
  DEPS Qt6::Core
  PRIVATE_DEPS tw_log)
