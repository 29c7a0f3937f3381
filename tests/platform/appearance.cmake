# The system appearance reader (registry and watcher on Windows, under wine).
tw_add_test(tw_platform_appearance_test PLAIN SOURCES appearance_test.cpp
  DEPS tw_platform_appearance)
