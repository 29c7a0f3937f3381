# The plan store: its controller, its tab, the category selector and the plan
# cards.
list(APPEND TW_TABS_SOURCES
  plans/plans_controller.cpp plans/plans_tab.cpp plans/plan_category_bar.cpp
  plans/plan_card.cpp)
