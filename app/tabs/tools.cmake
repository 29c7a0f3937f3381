# The tools page and the pages of its more list: live connections, recent
# requests, the in-app log and the geo-data files, with the live lists' model,
# row look, row heights and scroll anchor. The geo-data files' logic is a
# library without Qt Widgets, tested without a window.
tw_add_library(tw_tools_tab_logic
  SOURCES tools/geo_data_controller.cpp tools/logs_export_controller.cpp
  DEPS tw_account_logic tw_controller tw_providers tw_log tw_models tw_l10n tw_common
       Qt6::Core QCoro6::Core)

list(APPEND TW_TABS_SOURCES
     tools/live_row_delegate.cpp tools/row_titles.cpp tools/row_extents.cpp tools/oldest_end_anchor.cpp
     tools/live_list_page.cpp tools/connection_rows.cpp tools/log_rows.cpp
     tools/connections_controller.cpp tools/connections_tab.cpp tools/requests_tab.cpp tools/logs_tab.cpp
     tools/resources_tab.cpp tools/tools_tab.cpp)
list(APPEND TW_TABS_DEPS tw_tools_tab_logic)
