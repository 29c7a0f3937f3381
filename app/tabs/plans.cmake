# The plan store: its tab, the category selector and the plan cards.
list(APPEND TW_TABS_SOURCES
  plans/plans_tab.cpp plans/plan_category_bar.cpp plans/plan_card.cpp)
