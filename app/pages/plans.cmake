# The plan detail page with its controller and what the plan pages share: the
# shop's rules, the payment step and the filled busy button.
list(APPEND TW_PAGES_SOURCES
  shop/plan_rules.cpp shop/plan_payment_step.cpp shop/plan_busy_button.cpp
  shop/plan_option_card.cpp shop/plan_detail_controller.cpp shop/plan_detail_page.cpp)
