# The shop's payment part: the payment page with its controller and channel
# cards (their icons in the app's cache), the two payment dialogs, the QR-code
# view and the traffic usage page ("/traffic_detail") with its controller.
list(APPEND TW_PAGES_SOURCES
  shop/payment_rules.cpp shop/payment_box.cpp shop/channel_icon_cache.cpp
  shop/payment_method_card.cpp shop/payment_dialogs.cpp shop/payment_controller.cpp
  shop/payment_page.cpp shop/qr_code_view.cpp shop/traffic_rules.cpp
  shop/traffic_detail_controller.cpp shop/traffic_detail_page.cpp)
list(APPEND TW_PAGES_DEPS PkgConfig::QRENCODE)
