# The tools page and the pages of its more list: live connections, recent
# requests, the in-app log and the geo-data files, with the live lists' model,
# row look, row heights and scroll anchor.
list(APPEND TW_TABS_SOURCES
     tools/live_row_delegate.cpp tools/row_titles.cpp tools/row_extents.cpp tools/oldest_end_anchor.cpp
     tools/live_list_page.cpp tools/connection_rows.cpp tools/log_rows.cpp
     tools/connections_controller.cpp tools/connections_tab.cpp tools/requests_tab.cpp tools/logs_tab.cpp
     tools/geo_url_dialog.cpp tools/resources_tab.cpp tools/tools_tab.cpp)
