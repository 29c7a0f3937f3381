# Stored app configuration, engine configuration record and profiles.
tw_add_library(tw_models_config
  SOURCES config.cpp clash_config.cpp profile.cpp profile_files.cpp
  DEPS tw_record tw_enum Qt6::Core)

# Where the default geo-data download locations point; a release build sets its
# own mirror (the four file names are appended to it).
set(TIDEWELL_GEODATA_BASE_URL "https://geodata.tidewell.invalid/latest/" CACHE STRING
    "Base address of the published geo-data files")
target_compile_definitions(tw_models_config PRIVATE
  TIDEWELL_GEODATA_BASE_URL="${TIDEWELL_GEODATA_BASE_URL}")
