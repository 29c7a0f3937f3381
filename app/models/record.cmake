# The record toolkit: field tables, JSON codecs, stored times.
tw_add_library(tw_record
  SOURCES record.cpp qt_json.cpp date_time.cpp
  DEPS tw_app_includes)
