# The data model: the record toolkit, the stored and the engine configuration,
# profiles, the engine protocol and run-time records, the app and view state,
# and the panel's records.
tw_add_library(tw_models
  SOURCES record.cpp record_salvage.cpp qt_json.cpp
          config.cpp clash_config.cpp profile.cpp profile_files.cpp
          core.cpp clash_runtime.cpp external_provider.cpp log.cpp traffic.cpp page_states.cpp
          common_records.cpp color_schemes.cpp app_state.cpp view_state.cpp core_mobile.cpp
          panel_convert.cpp panel_records.cpp panel_shop.cpp panel_remote_config.cpp
          panel_texts.cpp navigation_table.cpp
  DEPS tw_enum tw_common tw_l10n Qt6::Core nlohmann_json::nlohmann_json)

# Where the default geo-data download locations point (the four file names are
# appended to it). Unset, the default addresses stay empty: nothing invented
# reaches a customer's settings, and a release build refuses to configure.
set(TIDEWELL_GEODATA_BASE_URL "" CACHE STRING "Base address of the published geo-data files")
# Build folders configured before kept an invented placeholder in their cache;
# an address under the reserved ".invalid" domain never resolves, so it goes.
if(TIDEWELL_GEODATA_BASE_URL MATCHES "\\.invalid(/|:|$)")
  message(STATUS "TIDEWELL_GEODATA_BASE_URL ${TIDEWELL_GEODATA_BASE_URL} can never resolve: left empty")
  set_property(CACHE TIDEWELL_GEODATA_BASE_URL PROPERTY VALUE "")
  set(TIDEWELL_GEODATA_BASE_URL "")
endif()
# An optimised build that is never shipped (the benchmarks') may leave it empty.
option(TIDEWELL_UNSHIPPED_BUILD "An optimised build that is never shipped: release settings may be empty" OFF)
if(TIDEWELL_GEODATA_BASE_URL STREQUAL "" AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$"
   AND NOT TIDEWELL_UNSHIPPED_BUILD)
  message(FATAL_ERROR "A release build needs TIDEWELL_GEODATA_BASE_URL: the base address of the "
                      "published geo-data files (for example -DTIDEWELL_GEODATA_BASE_URL=https://host/path/)")
endif()
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/clash_config.cpp PROPERTIES
  COMPILE_DEFINITIONS "TIDEWELL_GEODATA_BASE_URL=\"${TIDEWELL_GEODATA_BASE_URL}\"")
tw_precompile(tw_models ${TW_PCH_MODELS})
