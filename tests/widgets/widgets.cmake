tw_add_test(tw_widgets_test GUI
  SOURCES motion_test.cpp scaffold_test.cpp page_contract_test.cpp navigator_test.cpp
          sheets_test.cpp dialogs_test.cpp open_container_test.cpp controls_test.cpp
          theme_test.cpp screen_pieces_test.cpp loading_page_test.cpp load_state_view_test.cpp
          button_busy_test.cpp kit_style_test.cpp kit_contrast_test.cpp
          kit_accessibility_test.cpp
  DEPS tw_widgets tw_ui_core tw_l10n tw_platform_appearance QCoro6::Core Qt6::Test)

# Rows, dialogs, the list editor, cards, popup, grid, text views, scrolling.
tw_add_test(tw_widgets_rows_test GUI
  SOURCES rows_test.cpp list_dialogs_test.cpp cards_test.cpp popup_test.cpp grid_test.cpp
          text_views_test.cpp rows_test_environment.cpp
  DEPS tw_widgets tw_ui_core tw_l10n QCoro6::Core Qt6::Test)
target_include_directories(tw_widgets_rows_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)

# The gallery's pages walked by keyboard and for accessible names.
tw_add_test(tw_ui_gallery_test GUI
  SOURCES gallery_walk_test.cpp
  DEPS tw_ui_gallery_pages Qt6::Test)

# The kit at QT_SCALE_FACTOR 2 (its own main sets the factor first).
tw_add_test(tw_widgets_scale_test NO_MAIN
  SOURCES scale_test_main.cpp scale_test.cpp
  DEPS tw_ui_gallery_pages tw_widgets tw_test_kit_look Qt6::Test)
target_include_directories(tw_widgets_scale_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
