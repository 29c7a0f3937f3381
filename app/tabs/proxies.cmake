# The proxies view: group tabs, one card grid per group, delay tests. A
# grid's logic (the sort of each new state, a card's delay test) is a library
# without Qt Widgets.
tw_add_library(tw_proxies_tab_logic
  SOURCES proxies/proxy_group_controller.cpp
  DEPS tw_controller tw_log tw_models tw_common Qt6::Core QCoro6::Core)

list(APPEND TW_TABS_SOURCES
     proxies/proxy_card_look.cpp proxies/proxy_group_model.cpp
     proxies/proxy_card_delegate.cpp proxies/proxy_group_view.cpp proxies/tab_rules.cpp
     proxies/proxies_tab.cpp)
list(APPEND TW_TABS_DEPS tw_proxies_tab_logic)
