# Small helpers shared by every folder of the project.

# Each folder's CMakeLists.txt includes the *.cmake fragments beside it, in name
# order, so that separate areas of one folder keep separate build files.
macro(tw_include_fragments)
  file(GLOB _tw_fragments CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/*.cmake")
  list(SORT _tw_fragments)
  foreach(_tw_fragment IN LISTS _tw_fragments)
    include(${_tw_fragment})
  endforeach()
endmacro()

# Adds every direct subfolder that has a CMakeLists.txt.
macro(tw_add_subdirectories)
  file(GLOB _tw_children LIST_DIRECTORIES true CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/*")
  list(SORT _tw_children)
  foreach(_tw_child IN LISTS _tw_children)
    if(IS_DIRECTORY ${_tw_child} AND EXISTS ${_tw_child}/CMakeLists.txt)
      add_subdirectory(${_tw_child})
    endif()
  endforeach()
endmacro()

# The project's own code compiles with every warning as an error.
function(tw_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 /WX)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
    # A unity source includes the real ones, so GCC takes them for headers
    # and warns about every anonymous-namespace type used in a named one.
    if(TIDEWELL_UNITY_BUILD)
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# The include folder of one layer of the app (a folder directly under app/):
# a folder in the build tree holding a single link, named after the layer, to
# the layer's sources. Headers keep their "models/record.h" spelling, but a
# library only finds the headers of its own layer and of the layers it links,
# so an include that points up the layers fails to compile.
function(tw_layer_include_dir layer out)
  set(_dir "${CMAKE_BINARY_DIR}/layer_includes/${layer}")
  if(NOT IS_DIRECTORY "${PROJECT_SOURCE_DIR}/app/${layer}")
    message(FATAL_ERROR "app/${layer} is not a layer of the app")
  endif()
  if(NOT EXISTS "${_dir}/${layer}")
    file(MAKE_DIRECTORY "${_dir}")
    file(CREATE_LINK "${PROJECT_SOURCE_DIR}/app/${layer}" "${_dir}/${layer}" SYMBOLIC)
  endif()
  set(${out} "${_dir}" PARENT_SCOPE)
endfunction()

# The layer the calling file belongs to (its folder's name when that folder
# lies directly under app/), or an empty text.
function(tw_calling_layer out)
  get_filename_component(_parent "${CMAKE_CURRENT_LIST_DIR}" DIRECTORY)
  if(_parent STREQUAL "${PROJECT_SOURCE_DIR}/app")
    get_filename_component(_layer "${CMAKE_CURRENT_LIST_DIR}" NAME)
    set(${out} "${_layer}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

# tw_add_library(name [STATIC|INTERFACE] SOURCES ... DEPS ... PRIVATE_DEPS ...)
# Sources are relative to the calling file's folder. A library of a layer
# (app/<layer>/) publishes that layer's include folder (tw_layer_include_dir),
# so its headers are included as "<layer>/name.h" by itself and by whatever
# links it; the layers below come through DEPS and PRIVATE_DEPS alone.
function(tw_add_library name)
  cmake_parse_arguments(ARG "INTERFACE" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  tw_calling_layer(_layer)
  if(_layer)
    tw_layer_include_dir(${_layer} _layer_dir)
  endif()
  if(ARG_INTERFACE)
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    if(_layer)
      target_include_directories(${name} INTERFACE "${_layer_dir}")
    endif()
    return()
  endif()
  list(TRANSFORM ARG_SOURCES PREPEND "${CMAKE_CURRENT_LIST_DIR}/")
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  if(_layer)
    target_include_directories(${name} PUBLIC "${_layer_dir}")
  endif()
  tw_warnings(${name})
endfunction()

# tw_add_test(name SOURCES ... DEPS ... [GUI [NO_KIT]] [PLAIN] [NO_MAIN] [LABELS label]
#             [TIMEOUT s] [LOCK resource])
# Links GoogleTest and a main that starts a QCoreApplication (QApplication with
# GUI, the UI kit's theme and style installed on it as the app does, unless
# NO_KIT: for the layers below the kit and a program that makes the theme
# itself; GoogleTest's own main with PLAIN, for Qt-free code that also builds
# for Windows). Tests are discovered when CTest runs, so building never starts
# them.
function(tw_add_test name)
  cmake_parse_arguments(ARG "GUI;NO_KIT;PLAIN;NO_MAIN" "TIMEOUT;LABELS;LOCK" "SOURCES;DEPS"
                        ${ARGN})
  list(TRANSFORM ARG_SOURCES PREPEND "${CMAKE_CURRENT_LIST_DIR}/")
  add_executable(${name} ${ARG_SOURCES})
  tw_warnings(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock)
  if(ARG_PLAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  elseif(NOT ARG_NO_MAIN)
    if(ARG_GUI AND ARG_NO_KIT)
      target_link_libraries(${name} PRIVATE tw_test_main_gui)
    elseif(ARG_GUI)
      target_link_libraries(${name} PRIVATE tw_test_main_kit)
    else()
      target_link_libraries(${name} PRIVATE tw_test_main)
    endif()
  endif()
  tw_is_sanitized_or_plain(${name} _tw_registered)
  if(NOT _tw_registered)
    return()
  endif()
  if(TIDEWELL_SANITIZE)
    # The sanitizer run selects its tests by this label (one label per test:
    # discovered tests take a single value here).
    set(ARG_LABELS sanitized)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  # Discovered tests take one ENVIRONMENT entry only (CMake 3.25 splits lists
  # there), so the Qt settings come from the test main
  # (tests/support/test_main.cpp) and this names where the tools are built.
  set(_props TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "TIDEWELL_TEST_BIN_DIR=${CMAKE_BINARY_DIR}/bin")
  if(ARG_LABELS)
    list(APPEND _props LABELS "${ARG_LABELS}")
  endif()
  # Tests that share state outside the process (the user's registry under
  # wine) must not run at the same time as each other.
  if(ARG_LOCK)
    list(APPEND _props RESOURCE_LOCK "${ARG_LOCK}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${_props})
endfunction()

# Precompiled headers, one small set per Qt-heavy library (one header for the
# whole project made builds slower). TIDEWELL_PCH=OFF builds without them,
# which also shows an include a file forgot.
option(TIDEWELL_PCH "Precompile the heavy third-party headers of the Qt-heavy libraries" ON)
set(TW_PCH_WIDGETS <QWidget> <QPainter> <QObject> <QString> <QList> <optional> <functional>)
set(TW_PCH_CORE <QObject> <QString> <QList> <QPointer> <qcoro/qcorotask.h>
    <nlohmann/json.hpp> <optional> <functional>)
set(TW_PCH_MODELS <QString> <QList> <nlohmann/json.hpp> <optional>)
function(tw_precompile target)
  if(TIDEWELL_PCH)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()

# The program's link drops the sections nothing uses (optimised builds only;
# see the compile options in the top CMakeLists.txt). The app and the bare
# window of the benchmarks link this way.
#
# On Linux its relative relocations are also packed (DT_RELR, glibc 2.36 and
# binutils 2.38 on): the loader reads a few kilobytes instead of about 500
# for the app, and that table no longer stays resident for the whole run. The
# program stays position-independent.
function(tw_gc_sections target)
  target_link_options(${target} PRIVATE "$<$<NOT:$<CONFIG:Debug>>:-Wl,--gc-sections>")
  if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND TIDEWELL_PACKED_RELOCS)
    target_link_options(${target} PRIVATE "$<$<NOT:$<CONFIG:Debug>>:-Wl,-z,pack-relative-relocs>")
  endif()
endfunction()

# Places the functions a program runs from its start until it waits hidden
# side by side at the front of its code (optimised Linux builds only). The
# kernel maps a file's pages 64 kB around each page a program touches, and a
# page once mapped stays resident while the program waits; spread among the
# rest of the code, the few hundred kilobytes a start runs kept about four
# fifths of the app's code resident. `list` names one function's input section
# a line (scripts/code-order.sh writes it from a traced start); a name that no
# longer exists is passed over, and a function missing from the list only
# stays where the linker puts it.
#
# valgrind names only the functions of a program's `.text`: a callgrind trace
# of an ordered build shows the start-up's functions as bare addresses.
# Configure with -DTIDEWELL_CODE_ORDER=OFF to trace or profile with it.
option(TIDEWELL_CODE_ORDER "Place the start-up's functions together (optimised Linux builds)" ON)
function(tw_code_order target list)
  if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR NOT TIDEWELL_CODE_ORDER)
    return()
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list})
  file(STRINGS ${list} names REGEX "^[^#]")
  set(body "")
  foreach(name IN LISTS names)
    string(APPEND body "    *(${name})\n")
  endforeach()
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}_code_order.ld)
  file(CONFIGURE OUTPUT ${script} CONTENT
"/* Made by tw_code_order from ${list}. */
SECTIONS
{
  .text.tw_start :
  {
${body}  }
}
INSERT BEFORE .text;
" @ONLY)
  target_link_options(${target} PRIVATE "$<$<NOT:$<CONFIG:Debug>>:-Wl,-T,${script}>")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})
endfunction()
