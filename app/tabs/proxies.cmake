# The proxies view: group tabs, one card grid per group, delay tests.
list(APPEND TW_TABS_SOURCES
     proxies/proxy_card_look.cpp proxies/proxy_group_model.cpp
     proxies/proxy_card_delegate.cpp proxies/proxy_group_view.cpp proxies/tab_rules.cpp
     proxies/proxies_tab.cpp)
