# System-wide hot keys (Qt-free): RegisterHotKey on Windows (built by the
# mingw-w64 cross-build and tested under wine), an XCB key grab on Linux.
if(WIN32)
  tw_add_library(tw_platform_hotkeys SOURCES hot_keys.cpp hot_keys_win.cpp)
  target_link_libraries(tw_platform_hotkeys PUBLIC user32 Threads::Threads)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(TW_XCB REQUIRED IMPORTED_TARGET xcb)
  tw_add_library(tw_platform_hotkeys SOURCES hot_keys.cpp hot_keys_x11.cpp)
  target_link_libraries(tw_platform_hotkeys PUBLIC Threads::Threads PRIVATE PkgConfig::TW_XCB)
endif()
