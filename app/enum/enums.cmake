tw_add_library(tw_enum SOURCES enums.cpp DEPS Qt6::Core)
