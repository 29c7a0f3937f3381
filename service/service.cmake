# The helper service: the hub (HTTP routes, engine slot, log ring), one process
# back end per platform, and the service program. Plain C++ without Qt, so it
# also builds for Windows with mingw-w64.
include(${CMAKE_CURRENT_LIST_DIR}/cmake/service_deps.cmake)

set(_tw_service_sources
  hub/caller_check.cpp
  hub/start_params.cpp
  hub/log_ring.cpp
  hub/line_reader.cpp
  hub/engine_slot.cpp
  hub/engine_request.cpp
  hub/hub.cpp
  hub/http_head.cpp
  hub/http_server.cpp
  hub/worker_pool.cpp
  hub/socket_io.cpp
  hub/service_program.cpp
  windows/command_line.cpp
  windows/control.cpp)
if(WIN32)
  list(APPEND _tw_service_sources
    windows/windows_process.cpp
    windows/windows_system.cpp)
else()
  list(APPEND _tw_service_sources
    posix/posix_process.cpp
    posix/posix_system.cpp)
endif()

tw_add_library(tw_service_hub
  SOURCES ${_tw_service_sources}
  DEPS tw_service_system tw_platform_shared Threads::Threads)
target_include_directories(tw_service_hub PUBLIC ${CMAKE_CURRENT_LIST_DIR})

if(WIN32)
  add_executable(TidewellHelperService ${CMAKE_CURRENT_LIST_DIR}/windows/service_entry.cpp)
else()
  add_executable(TidewellHelperService ${CMAKE_CURRENT_LIST_DIR}/linux/main.cpp)
endif()
tw_warnings(TidewellHelperService)
target_link_libraries(TidewellHelperService PRIVATE tw_service_hub)
