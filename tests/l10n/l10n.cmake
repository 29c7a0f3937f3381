# The message catalogue, the locale registry and the run-time keys.
tw_add_test(tw_l10n_test
  SOURCES locale_names_test.cpp localization_test.cpp catalogue_test.cpp run_time_keys_test.cpp
          counted_messages_test.cpp
          l10n_environment.cpp
  DEPS tw_l10n tw_enum)

# Qt's translations and the layout direction.
tw_add_test(tw_l10n_gui_test GUI NO_KIT
  SOURCES toolkit_locale_test.cpp l10n_gui_environment.cpp
  DEPS tw_l10n_gui Qt6::Widgets)

# The generator's checks, run on small broken catalogues written by the test.
tw_add_test(tw_l10n_gen_test
  SOURCES generator_test.cpp
  DEPS Qt6::Core)
add_dependencies(tw_l10n_gen_test tw_l10n_gen)
target_compile_definitions(tw_l10n_gen_test PRIVATE
  TW_L10N_GEN_PATH="$<TARGET_FILE:tw_l10n_gen>"
  TW_L10N_MANIFEST_PATH="${PROJECT_SOURCE_DIR}/app/l10n/intl/catalogue.txt")
