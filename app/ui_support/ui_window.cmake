# Helpers of the UI kit that need windows: the rendering pause, the file
# dialogs with their safe writing and reading, and the window's size.
tw_add_library(tw_ui_window
  SOURCES render.cpp picker.cpp screen_size.cpp
  DEPS tw_common Qt6::Widgets QCoro6::Core
  PRIVATE_DEPS tw_system tw_log Qt6::Concurrent)
