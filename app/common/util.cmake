# Helpers with no window: bounded collections, timers, async steps, formatting.
tw_add_library(tw_common_util
  SOURCES num_ext.cpp string_ext.cpp date_ext.cpp network_ext.cpp other.cpp
          debouncer.cpp throttler.cpp
  DEPS tw_app_includes tw_record tw_enum Qt6::Network QCoro6::Core
  PRIVATE_DEPS ICU::uc ICU::i18n)
