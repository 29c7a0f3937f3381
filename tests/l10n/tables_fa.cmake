# The Persian message table: its fixed rows, script rules and joined sentences.
tw_add_test(tw_l10n_table_fa_test
  SOURCES message_table_fa_test.cpp l10n_environment.cpp
  DEPS tw_l10n)
