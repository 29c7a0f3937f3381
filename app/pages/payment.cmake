# The shop's payment part: the payment page with its channel cards, the two
# payment dialogs, the QR-code view and the traffic usage page ("/traffic_detail").
list(APPEND TW_PAGES_SOURCES
  shop/payment_rules.cpp shop/payment_services.cpp shop/payment_box.cpp
  shop/payment_method_card.cpp shop/payment_dialogs.cpp shop/payment_page.cpp
  shop/qr_code_view.cpp shop/traffic_rules.cpp shop/traffic_detail_page.cpp)
list(APPEND TW_PAGES_DEPS PkgConfig::QRENCODE)
