# The home page: its frame and navigation, page view, subscription check and
# the overlays it lays over itself.
list(APPEND TW_PAGES_SOURCES
     home/home_page.cpp home/home_page_view.cpp home/home_navigation.cpp home/home_overlays.cpp
     home/home_subscription_check.cpp)
