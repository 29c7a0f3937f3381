# What the helper service builds against. Its HTTP server is its own (plain
# sockets); cpp-httplib is only the client of its tests and of the fake app.
if(TARGET tw_service_system)
  return()
endif()

# The system libraries and, for Windows, the API level and a static runtime
# so the programs run without the compiler's DLLs.
add_library(tw_service_system INTERFACE)
if(WIN32)
  target_compile_definitions(tw_service_system INTERFACE _WIN32_WINNT=0x0A00 WINVER=0x0A00
                             NOMINMAX WIN32_LEAN_AND_MEAN)
  target_link_libraries(tw_service_system INTERFACE ws2_32 iphlpapi advapi32)
  target_link_options(tw_service_system INTERFACE -static)
endif()

# cpp-httplib for the tests. On Linux it is Debian's compiled library; the
# Windows cross-build uses the full single header from Debian's source
# package, fetched into the build folder (see fetch-httplib.sh).
add_library(tw_service_httplib INTERFACE)
target_link_libraries(tw_service_httplib INTERFACE tw_service_system)
if(CMAKE_CROSSCOMPILING AND WIN32)
  set(_tw_third_party ${CMAKE_BINARY_DIR}/third_party)
  if(NOT EXISTS ${_tw_third_party}/include/httplib.h)
    message(STATUS "Fetching the cpp-httplib header for the Windows build")
    execute_process(
      COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/fetch-httplib.sh ${_tw_third_party}
      RESULT_VARIABLE _tw_fetch_result)
    if(NOT _tw_fetch_result EQUAL 0)
      message(FATAL_ERROR "Could not fetch the cpp-httplib header (see the output above)")
    endif()
  endif()
  target_include_directories(tw_service_httplib SYSTEM INTERFACE ${_tw_third_party}/include)
else()
  if(NOT TARGET PkgConfig::HTTPLIB)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
  endif()
  target_link_libraries(tw_service_httplib INTERFACE PkgConfig::HTTPLIB)
endif()
