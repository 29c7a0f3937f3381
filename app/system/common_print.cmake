tw_add_library(tw_common_print SOURCES common_print.cpp DEPS tw_app_includes)
