# Stored app configuration, engine configuration record and profiles.
tw_add_library(tw_models_config
  SOURCES config.cpp clash_config.cpp profile.cpp profile_files.cpp
  DEPS tw_record tw_enum Qt6::Core)
