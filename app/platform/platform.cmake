# The Qt-free platform layer: Windows implementations (built by the mingw-w64
# cross-build and tested under wine) and Linux ones, behind the same headers.
set(_tw_platform_sources windows_commands.cpp system_proxy.cpp)
if(WIN32)
  list(APPEND _tw_platform_sources process_info_win.cpp file_lock_win.cpp
       elevation_win.cpp system_proxy_win.cpp win_text.cpp)
else()
  list(APPEND _tw_platform_sources process_info_linux.cpp file_lock_linux.cpp
       elevation_linux.cpp)
endif()
tw_add_library(tw_platform SOURCES ${_tw_platform_sources})
# The include root is app/ ("platform/file_lock.h"), also in the
# cross-build, which has no app-wide include target.
target_include_directories(tw_platform PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
if(WIN32)
  target_link_libraries(tw_platform PUBLIC iphlpapi ws2_32 wininet shell32 advapi32)
endif()
