# The Qt-free platform layer: Windows implementations (built by the mingw-w64
# cross-build and tested under wine) and Linux ones, behind the same headers.

# What the app and the helper service share: the service's name, port and
# version tag, and who is on the other end of a loopback connection. Both
# programs link this one library.
set(_tw_platform_shared_sources peer_process.cpp)
if(WIN32)
  list(APPEND _tw_platform_shared_sources peer_process_win.cpp win_text.cpp)
else()
  list(APPEND _tw_platform_shared_sources peer_process_linux.cpp)
endif()
tw_add_library(tw_platform_shared SOURCES ${_tw_platform_shared_sources})
if(WIN32)
  target_link_libraries(tw_platform_shared PUBLIC iphlpapi ws2_32)
endif()

set(_tw_platform_sources windows_commands.cpp system_proxy.cpp map_ahead.cpp startup_heap.cpp
                         loader_tables.cpp side_thread.cpp)
if(WIN32)
  list(APPEND _tw_platform_sources process_info_win.cpp file_lock_win.cpp
       elevation_win.cpp system_proxy_win.cpp)
else()
  list(APPEND _tw_platform_sources process_info_linux.cpp file_lock_linux.cpp
       elevation_linux.cpp)
endif()
tw_add_library(tw_platform SOURCES ${_tw_platform_sources} DEPS tw_platform_shared)
if(WIN32)
  target_link_libraries(tw_platform PUBLIC iphlpapi ws2_32 wininet shell32 advapi32)
endif()
