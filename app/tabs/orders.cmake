# The order history (the account tab's orders sheet).
list(APPEND TW_TABS_SOURCES orders/orders_controller.cpp orders/orders_tab.cpp)
