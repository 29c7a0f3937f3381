# Small helpers without a window: stored times, bounded collections, timers,
# asynchronous steps, formatting, identifiers, colour schemes and the atomic
# file write. Qt Core and
# Qt Gui (colours) only; the coroutine helpers (completer.h, async_utils.h) are
# header templates whose users link QCoro.
tw_add_library(tw_common
  SOURCES date_time.cpp num_ext.cpp string_ext.cpp date_ext.cpp date_ext_l10n.cpp other.cpp
          debouncer.cpp throttler.cpp job_failure.cpp error_text.cpp color_scheme.cpp
          loggable_address.cpp page_clock.cpp bidi_text.cpp atomic_file.cpp
  DEPS tw_base tw_enum tw_l10n Qt6::Core Qt6::Gui)
