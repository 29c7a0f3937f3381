# The order history (the account tab's orders sheet).
list(APPEND TW_TABS_SOURCES orders_controller.cpp orders_tab.cpp)
