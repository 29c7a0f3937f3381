tw_add_library(tw_enum SOURCES enums.cpp DEPS tw_app_includes)
