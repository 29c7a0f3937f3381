# Helpers with no window: bounded collections, timers, async steps, formatting.
tw_add_library(tw_common_util
  SOURCES num_ext.cpp string_ext.cpp date_ext.cpp network_ext.cpp other.cpp
          debouncer.cpp throttler.cpp subscribe_url.cpp
  DEPS tw_app_includes tw_record tw_enum Qt6::Network QCoro6::Core
  PRIVATE_DEPS tw_common_print ICU::uc ICU::i18n)

# The helpers that read the message catalogue, apart so that the rest never
# waits for it.
tw_add_library(tw_common_util_l10n
  SOURCES date_ext_l10n.cpp
  DEPS tw_common_util tw_l10n)
