# The app shell's parts, offscreen: window, title bar, message layer, tray,
# app links, hot keys (stand-in back end), window-system events, the update
# dialog and the log export.
tw_add_test(tw_shell_test GUI
  SOURCES shell_environment.cpp tray_test.cpp app_links_test.cpp hot_keys_test.cpp
          window_test.cpp message_layer_test.cpp window_events_test.cpp update_dialog_test.cpp
          app_icon_test.cpp
  DEPS tw_shell tw_l10n_gui Qt6::Test)
target_include_directories(tw_shell_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)

# The window drawn in light and dark, left to right and Persian (saved as
# PNG with TIDEWELL_SHELL_SCREENSHOTS; see the file's first lines).
tw_add_test(tw_shell_screens_test GUI
  SOURCES shell_screens_test.cpp
  DEPS tw_test_screens tw_shell tw_l10n_gui Qt6::Test)
