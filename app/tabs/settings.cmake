# The settings pages: engine settings (General, Network, DNS), application
# settings, theme, hot keys and about, on one binding layer of settings rows
# (settings/setting_rows.h). The hot keys' recording logic is a library
# without Qt Widgets.
tw_add_library(tw_settings_tab_logic
  SOURCES settings/hot_key_controller.cpp
  DEPS tw_account_logic tw_controller tw_providers tw_l10n tw_models tw_common
       Qt6::Core QCoro6::Core)
set(TIDEWELL_LOG_ACCESS_CODE "Qe7tWn2cHx" CACHE STRING "Code that turning the engine's logs on asks for")
list(APPEND TW_TABS_SOURCES
  settings/setting_rows.cpp settings/setting_page.cpp settings/general_items.cpp settings/elided_line.cpp
  settings/dns_list_view.cpp settings/network_items.cpp settings/access_code.cpp
  settings/access_code_dialog.cpp settings/key_labels.cpp settings/hot_key_recorder.cpp
  settings/config_tab.cpp settings/application_setting_tab.cpp settings/theme_tab.cpp
  settings/hot_key_tab.cpp settings/about_tab.cpp)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/settings/access_code.cpp PROPERTIES
  COMPILE_DEFINITIONS "TIDEWELL_LOG_ACCESS_CODE=\"${TIDEWELL_LOG_ACCESS_CODE}\"")
list(APPEND TW_TABS_DEPS tw_settings_tab_logic)
