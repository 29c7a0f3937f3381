tw_add_test(tw_common_test
  SOURCES util_collections_test.cpp util_format_test.cpp util_other_test.cpp
          util_timers_test.cpp util_async_test.cpp util_l10n_test.cpp date_time_test.cpp
          color_scheme_test.cpp screen_helpers_test.cpp
  DEPS tw_common tw_models QCoro6::Core Qt6::Concurrent Qt6::Test)
