# The composition root: makes the process-wide objects of every layer below it
# in order and destroys them in reverse. Above all layers; the app shell owns
# its one instance.
tw_add_library(tw_root
  SOURCES app_root.cpp helper_service_link.cpp
  DEPS tw_l10n tw_l10n_gui tw_common tw_system tw_clash tw_panel tw_ui_core tw_ui_window tw_widgets tw_shell)
