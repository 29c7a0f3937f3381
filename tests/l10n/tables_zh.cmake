# The simplified and traditional Chinese message tables. ICU's simplified-to-
# traditional transliterator checks the characters of the traditional table.
tw_add_test(tw_l10n_tables_zh_test
  SOURCES message_table_zh_test.cpp l10n_environment.cpp
  DEPS tw_l10n ICU::uc ICU::i18n)
target_compile_definitions(tw_l10n_tables_zh_test PRIVATE
  TW_L10N_FURTHER_KEYS_PATH="${PROJECT_SOURCE_DIR}/app/l10n/intl/keys_further.txt")
