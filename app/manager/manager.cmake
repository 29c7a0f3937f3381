# The managers that tie the engine, the system proxy, the tray, hot keys,
# the window, the app's lifecycle, connectivity and transient messages to
# the state and the controller. The application's root makes them once, in
# order, around the window.
tw_add_library(tw_manager
  SOURCES app_state_manager.cpp clash_manager.cpp connectivity_manager.cpp hot_key_manager.cpp
          message_manager.cpp proxy_manager.cpp tray_manager.cpp window_manager.cpp
  DEPS tw_controller tw_shell tw_providers tw_ui_window tw_ui_core tw_clash
       tw_panel tw_system QCoro6::Core)
