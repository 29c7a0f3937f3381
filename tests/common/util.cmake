tw_add_test(tw_common_util_test
  SOURCES util_collections_test.cpp util_format_test.cpp util_other_test.cpp
          util_timers_test.cpp util_async_test.cpp util_subscribe_url_test.cpp
  DEPS tw_common_util tw_record Qt6::Test)

tw_add_test(tw_common_util_l10n_test
  SOURCES util_l10n_test.cpp
  DEPS tw_common_util_l10n)
