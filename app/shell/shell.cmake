# The app shell's parts: the main window with its title bar and message
# layer, placeholder pages, the tray, app links, hot keys, window-system
# events, connectivity, termination signals, the update dialog and the log
# export. main and the managers wire them.
tw_add_library(tw_shell
  SOURCES app_icon.cpp app_links.cpp app_routes.cpp connectivity.cpp drawing_surface.cpp hot_keys.cpp log_export.cpp
          message_layer.cpp placeholder_page.cpp release_notes.cpp termination_signals.cpp
          title_text.cpp mask_file.cpp route_watch.cpp tray.cpp tray_menu.cpp update_dialog.cpp web_url.cpp key_codes.cpp window.cpp window_header.cpp
          window_placement.cpp window_system_events.cpp
  DEPS tw_widgets tw_ui_core tw_ui_window tw_platform tw_platform_hotkeys tw_system
       tw_models tw_l10n tw_common Qt6::Widgets Qt6::Network QCoro6::Core
  PRIVATE_DEPS Qt6::Concurrent)
tw_precompile(tw_shell ${TW_PCH_WIDGETS})
