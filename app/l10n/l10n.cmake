# The message catalogue. tw_l10n_gen (tools/l10n_gen) checks the tables under
# intl/ and writes AppLocalizations' accessors and the message tables from them;
# a broken table stops the build with the file and line at fault.
set(TW_L10N_MANIFEST ${CMAKE_CURRENT_LIST_DIR}/intl/catalogue.txt)
set(_tw_l10n_gen_dir ${CMAKE_CURRENT_BINARY_DIR}/generated/l10n)
set(_tw_l10n_outputs
  ${_tw_l10n_gen_dir}/app_localizations_accessors.inc
  ${_tw_l10n_gen_dir}/app_localizations_accessors.cpp
  ${_tw_l10n_gen_dir}/message_tables.cpp)
file(GLOB _tw_l10n_data CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/intl/*.txt)

add_custom_command(
  OUTPUT ${_tw_l10n_outputs}
  COMMAND tw_l10n_gen --manifest ${TW_L10N_MANIFEST} --out-dir ${_tw_l10n_gen_dir}
  DEPENDS tw_l10n_gen ${_tw_l10n_data}
  COMMENT "Checking the message tables and generating the message catalogue"
  VERBATIM)

tw_add_library(tw_l10n
  SOURCES
    app_localizations.cpp
    locale_id.cpp
    locale_names.cpp
    locale_registry.cpp
    message_lookup.cpp
    message_table.cpp
    plural_forms.cpp
    run_time_keys.cpp
  DEPS tw_base Qt6::Core
  PRIVATE_DEPS tw_enum)
target_sources(tw_l10n PRIVATE ${_tw_l10n_outputs})
target_include_directories(tw_l10n PUBLIC ${CMAKE_CURRENT_BINARY_DIR}/generated)

# Qt's own translations and the layout direction need the GUI module.
tw_add_library(tw_l10n_gui
  SOURCES toolkit_locale.cpp ui_font_families.cpp
  DEPS tw_l10n Qt6::Gui)
