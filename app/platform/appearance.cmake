# The operating system's appearance (light or dark, accent colour, animations):
# the Windows registry reader and its change watcher, Qt-free, so the mingw-w64
# cross-build tests it under wine. Off Windows it reads nothing.
if(WIN32)
  set(_tw_appearance_sources os_appearance.cpp os_appearance_win.cpp)
else()
  set(_tw_appearance_sources os_appearance.cpp os_appearance_linux.cpp)
endif()
tw_add_library(tw_platform_appearance SOURCES ${_tw_appearance_sources})
target_link_libraries(tw_platform_appearance PUBLIC Threads::Threads)
if(WIN32)
  target_link_libraries(tw_platform_appearance PUBLIC advapi32 user32)
endif()
