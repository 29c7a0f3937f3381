# The home page: its frame and navigation, page view, subscription check and
# the overlays it lays over itself.
list(APPEND TW_PAGES_SOURCES
     home_page.cpp home_page_view.cpp home_navigation.cpp home_overlays.cpp
     home_subscription_check.cpp)
