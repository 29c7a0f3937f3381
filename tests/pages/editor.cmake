# The text editor page: YAML colours and the selection menu's entries as
# tables, and the page (buttons, leaving, the menu, find) offscreen.
tw_add_test(tw_editor_page_test GUI
  SOURCES editor/editor_page_test.cpp
  DEPS tw_pages tw_l10n_gui Qt6::Test)
