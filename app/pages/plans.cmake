# The plan detail page and what the plan pages share: the shop's rules, its
# context, the payment step and the filled busy button.
list(APPEND TW_PAGES_SOURCES
  shop/plan_rules.cpp shop/shop_context.cpp shop/plan_payment_step.cpp
  shop/plan_busy_button.cpp shop/plan_option_card.cpp shop/plan_detail_page.cpp)
