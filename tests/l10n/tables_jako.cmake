# The Japanese and Korean message tables: given rows, writing rules, joined texts.
tw_add_test(tw_l10n_tables_jako_test
  SOURCES message_table_jako_test.cpp l10n_environment.cpp
  DEPS tw_l10n)
