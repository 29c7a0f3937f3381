# The UI kit (Qt Widgets). The Material icon font comes from the installed
# Debian package fonts-material-design-icons-iconfont (scripts/install-deps.sh):
# the font is embedded as a resource and its code-point list becomes a table,
# both at build time, so neither is kept in the repository.
set(TW_ICON_FONT_PACKAGE_DIR "/usr/share" CACHE PATH
    "Where fonts-material-design-icons-iconfont installed its files")
set(_tw_icon_ttf
  "${TW_ICON_FONT_PACKAGE_DIR}/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf")
set(_tw_icon_scss
  "${TW_ICON_FONT_PACKAGE_DIR}/fonts-material-design-icons-iconfont/scss/_variables.scss")
if(NOT EXISTS "${_tw_icon_ttf}" OR NOT EXISTS "${_tw_icon_scss}")
  message(FATAL_ERROR "The Material icon font is missing: run scripts/install-deps.sh "
                      "(package fonts-material-design-icons-iconfont)")
endif()
set(_tw_icon_gen "${CMAKE_CURRENT_BINARY_DIR}/generated/icons")
add_custom_command(
  OUTPUT "${_tw_icon_gen}/material_icon_codepoints.inc"
  COMMAND ${CMAKE_COMMAND} -DSCSS=${_tw_icon_scss}
          -DOUT=${_tw_icon_gen}/material_icon_codepoints.inc
          -P ${CMAKE_CURRENT_LIST_DIR}/generate/icon_codepoints.cmake
  DEPENDS "${_tw_icon_scss}" "${CMAKE_CURRENT_LIST_DIR}/generate/icon_codepoints.cmake"
  COMMENT "Mapping the Material icon names to code points"
  VERBATIM)
add_custom_command(
  OUTPUT "${_tw_icon_gen}/MaterialIcons-Regular.ttf"
  COMMAND ${CMAKE_COMMAND} -E copy_if_different "${_tw_icon_ttf}"
          "${_tw_icon_gen}/MaterialIcons-Regular.ttf"
  DEPENDS "${_tw_icon_ttf}"
  COMMENT "Taking the Material icon font from its package"
  VERBATIM)

tw_add_library(tw_widgets
  SOURCES motion.cpp value_animator.cpp curves.cpp theme.cpp tidewell_style.cpp
          context.cpp icons.cpp toolkit_texts.cpp fade_box.cpp chip.cpp buttons.cpp
          flow_layout.cpp linear_progress.cpp navigator.cpp page_route.cpp modal_route.cpp
          base_navigator.cpp sheets.cpp dialogs.cpp scaffold.cpp page_contract.cpp
          keep_stack.cpp loading_page.cpp open_container.cpp start_label.cpp state_layer.cpp theme_binder.cpp painted_button.cpp keyboard_focus.cpp
          app_bar_action.cpp index_widget_list.cpp
          grid_placement.cpp grid.cpp emoji_runs.cpp text_block.cpp emoji_text.cpp
          tooltip_text.cpp switch.cpp list_item.cpp list_section.cpp input_dialog.cpp
          options_dialog.cpp add_dialog.cpp banded_fill.cpp card.cpp card_shape.cpp outlined_box.cpp info_header.cpp select_icon.cpp
          setting_text_card.cpp subscription_info_view.cpp list_page.cpp elevation.cpp
          popup.cpp popup_menu.cpp scroll.cpp scroll_area_focus.cpp list_row_delegate.cpp color_scheme_box.cpp
          widget_text.cpp busy_spinner.cpp load_state_view.cpp transient_message.cpp safe_run.cpp
          button_busy.cpp tab_strip.cpp
          page_controller.cpp sheet_title.cpp message_label.cpp wrapping_line_edit.cpp
          kit_accessibility.cpp line_edit_clear.cpp
  DEPS tw_ui_core tw_log tw_common tw_models tw_l10n Qt6::Widgets
       QCoro6::Core
  # ICU's emoji properties find the emoji of proxy names (emoji_runs.cpp).
  PRIVATE_DEPS tw_system Qt6::Concurrent ICU::uc)
target_sources(tw_widgets PRIVATE "${_tw_icon_gen}/material_icon_codepoints.inc")
target_include_directories(tw_widgets PRIVATE "${_tw_icon_gen}")
# Uncompressed, so that the face is read in place (icons.cpp).
qt_add_resources(tw_widgets tw_icon_font
  PREFIX "/tw/fonts"
  BASE "${_tw_icon_gen}"
  OPTIONS --no-compress
  FILES "${_tw_icon_gen}/MaterialIcons-Regular.ttf")
tw_precompile(tw_widgets ${TW_PCH_WIDGETS})
