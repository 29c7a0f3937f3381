# The Russian and Vietnamese message tables, read through the catalogue, and the
# key list they are checked against.
tw_add_test(tw_l10n_tables_ruvi_test
  SOURCES message_table_ruvi_test.cpp l10n_environment.cpp
  DEPS tw_l10n)
target_compile_definitions(tw_l10n_tables_ruvi_test PRIVATE
  TW_L10N_INTL_DIR="${PROJECT_SOURCE_DIR}/app/l10n/intl")
