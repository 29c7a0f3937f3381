tw_add_test(tw_widgets_test GUI
  SOURCES motion_test.cpp scaffold_test.cpp page_contract_test.cpp navigator_test.cpp
          sheets_test.cpp dialogs_test.cpp open_container_test.cpp controls_test.cpp
  DEPS tw_widgets tw_ui_core tw_l10n QCoro6::Core Qt6::Test)
